#pragma once
// Teachers' profiles and the custom keys, kept per user under Documents/Inkora:
//   "UserConfig.xml":    <root CurName="..."> <User Name DefPath Keys/>... </root>
//   "CustomToolBar.xml": <root> <bar> <key name id x y w h normal down selected disabled show/>... </bar> </root>
// Attributes are read by position; a value is written to the attribute at the position it
// is read from, or added by name when the element has none there. A missing file is copied
// from the template of the program folder's "UI" folder, never over an existing one. Every
// operation loads what it needs and writes a file back only when it changed it.

#include <QString>
#include <QStringList>

#include <vector>

class CXmlDocumentWrapper;
class CXmlNodeWrapper;

class CUserConfig {
public:
    // The protected profile: never deleted, current when the current one is.
    static constexpr const char* kAdminUser = "Administer";

    CUserConfig();

    static QString ProfileFile();        // Documents/Inkora/UserConfig.xml
    static QString KeyFile();            // Documents/Inkora/CustomToolBar.xml
    static QString ProfileTemplate();    // program folder/UI/UserConfig.xml
    static QString KeyTemplate();        // program folder/UI/CustomToolBar.xml
    // Copies the template to the file when the file is missing; false when neither exists.
    static bool CopyTemplate(const QString& templatePath, const QString& path);
    // The Documents folder's "Velmora": the default path of a profile without a usable one.
    static QString FallbackPath();

    const QString& GetCurrentUser() const { return m_currentUser; }
    void GetUserNames(QStringList& names);
    bool UserExists(const QString& name);
    // Position of the last profile of that name; 0 when there is none.
    int IndexOfUser(const QString& name);
    // The current profile's folder for documents: "Velmora" means FallbackPath(), an
    // absolute path stands as written; a missing profile, an empty or a relative path gives
    // FallbackPath(). Empty when the profile file cannot be read.
    QString GetDefaultPath();
    void SetCurrentUser(const QString& name);
    // Appends a profile with the keys shown on the custom-key bar now; the current user
    // stays.
    void AddUser(const QString& name, const QString& defaultPath);
    // Removes the current profile (never "Administer"), then "Administer" is current.
    void DeleteCurrentUser();
    // The current profile's keys: every decimal piece followed by "_".
    void GetUserKeys(std::vector<int>& keys);
    // The keys shown now become the current profile's keys.
    void StoreCurrentKeys();
    // The custom-key bar shows exactly the current profile's keys.
    void ApplyUserKeys();
    // The key joins (leaves) the bar and the current profile's keys.
    void ShowKeyInProfile(int id);
    void HideKeyInProfile(int id);

    // ---- the key file, shared with the bar and the user dialog ----
    // The key elements of the bar element, in order; none for a file without a bar.
    static std::vector<CXmlNodeWrapper> KeyElements(const CXmlDocumentWrapper& keys);
    static int KeyId(const CXmlNodeWrapper& key);
    // At least 11 attributes and the eleventh is the number 1.
    static bool IsKeyShown(const CXmlNodeWrapper& key);
    // Sets the show flag of every key with the id in the key file; true when the file
    // changed (and was written).
    static bool SetKeyShown(int id, bool shown);
    // "id_" of every shown key, in the bar's order.
    static QString ShownKeysText();
    static std::vector<int> ParseKeys(const QString& text);
    // A key picture of the program's "UI/Icon" folder; empty for a name with folder parts.
    static QString KeyPicture(const QString& name);
    // Writes value to the attribute at index when the element has one, else adds it by
    // name; true when the element changed.
    static bool SetAttributeAt(CXmlNodeWrapper& node, int index, const QString& name, const QString& value);

private:
    // The last profile of the name, or an invalid node.
    static CXmlNodeWrapper FindUser(const CXmlNodeWrapper& root, const QString& name);
    static std::vector<CXmlNodeWrapper> Users(const CXmlNodeWrapper& root);
    bool LoadProfiles(CXmlDocumentWrapper& doc) const;

    QString m_currentUser;
    QString m_defaultPath;
    QString m_profileFile;
};
