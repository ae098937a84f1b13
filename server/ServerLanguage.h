#pragma once
// The server's texts: built-in English, or the [Text] keys of a ".lng" file from the
// program folder; the tray menu translated by the file's section "128".

#include <QString>
#include <QStringList>

class QMenu;
class ServerSettings;

namespace menuid {
constexpr int kRightClick = 32769;
constexpr int kShortCutKeys = 32770;
constexpr int kAbout = 32771;
constexpr int kAutoRun = 32772;
constexpr int kCalibrate = 32773;
constexpr int kExit = 32774;
constexpr int kLanguageDefault = 32775;
constexpr int kLanguageLast = 32824;
constexpr int kTrayMenu = 128;
} // namespace menuid

class ServerLanguage {
public:
    ServerLanguage(const ServerSettings& settings, QString programFolder = {});

    // Start-up: the first language file (by name) whose LANGID is the stored one
    // (default: the user's language) becomes current.
    void InitLanguage(int userDefaultLangId);
    // Fills the Language popup below "Default"; returns the current item's id.
    int BuildLanguageMenu(QMenu* languageMenu);
    // Selects a language item (32775 or an id outside the listed ones: built-in texts)
    // and stores its LANGID.
    void SelectLanguage(QMenu* languageMenu, int itemId);
    void SelectLanguageFile(const QString& path);

    QString LoadLangText(const QString& key, const QString& defaultText) const;
    // A language text with its "%d" filled in. The text is never used as a format.
    QString LoadLangTextNumber(const QString& key, const QString& defaultText, int number) const;
    // A save failure's reason (an errno value) in the user's words, in the texts the
    // annotation program shares; empty for a reason a user cannot act on.
    QString SaveFailureText(int error) const;

    // Translates the tray popup (menu 128): from the current file, or back to the built-in texts.
    void TranslateMenu(QMenu* trayPopup) const;

    QString currentFile() const { return current_; }
    int currentItem() const { return currentItem_; }
    int highestItem() const { return highest_; }
    // Language files listed in the menu (up to 49), in menu order.
    QStringList listedFiles() const { return listed_; }

    static int FileLangId(const QString& path);
    static QString BuiltInMenuText(int idOrPopupPosition, bool popup);

private:
    void translateFromLng(QMenu* menu, const QString& parentKey) const;
    void translateFromResource(QMenu* menu, const QString& parentKey) const;
    QStringList languageFiles() const;

    const ServerSettings& settings_;
    QString folder_;
    QString current_;
    int currentItem_ = 32775;
    int highest_ = 32775;
    QStringList listed_;
};

// Built-in texts of the keys the server uses.
namespace servertext {
extern const char* const kSettingChanged; // "0"
extern const char* const kTarget[4];      // "2" to "5"
extern const char* const kConnected;      // "6"
extern const char* const kDisconnected;   // "7"
extern const char* const kDisableRightClick; // "9"
extern const char* const kEnableRightClick;  // "10"
extern const char* const kCalibrationTimedOut; // "8"
extern const char* const kCalibrationDamaged;   // "470"
extern const char* const kPointsNotLikeTargets; // "471"
extern const char* const kPointsOnOneLine;      // "472"
extern const char* const kPointsTooClose;       // "473"
extern const char* const kCalibrationNotSaved;  // "474"
} // namespace servertext
