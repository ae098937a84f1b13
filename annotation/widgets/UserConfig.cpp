/*
 * Keeps the profile file and the key file in step through CXmlDocumentWrapper. Each operation
 * shown here reloads the file it needs, first copying it from its template when missing, so no
 * parsed document outlives a call. Lookups work from the name in m_currentUser, not from a kept
 * node. The profile's Keys string and the key file's show flags mirror each other:
 * StoreCurrentKeys copies the shown keys into the profile, and ApplyUserKeys sets the flags from
 * it. ShowKeyInProfile and HideKeyInProfile change one flag and then store.
 */
#include "UserConfig.h"

#include "Folders.h"
#include "NumberText.h"
#include "XmlWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kVelmora = QStringLiteral("Velmora");

// Only element nodes are kept, so comments or text between elements do not shift the positions
// that Users and KeyElements count. An invalid node gives an empty list.
std::vector<CXmlNodeWrapper> ElementChildren(const CXmlNodeWrapper& node)
{
    std::vector<CXmlNodeWrapper> out;
    if (!node.IsValid())
        return out;
    for (int i = 0; i < node.NumNodes(); ++i) {
        CXmlNodeWrapper child = node.GetNode(i);
        if (child.Interface().type() == pugi::node_element)
            out.push_back(child);
    }
    return out;
}

// The key file, copied from its template when missing; false when it cannot be read.
bool LoadKeyFile(CXmlDocumentWrapper& doc)
{
    const QString path = CUserConfig::KeyFile();
    // The copy's result is not checked; a file that is still missing makes Load fail instead.
    CUserConfig::CopyTemplate(CUserConfig::KeyTemplate(), path);
    return doc.Load(path);
}

bool Save(CXmlDocumentWrapper& doc)
{
    if (doc.Save())
        return true;
    qWarning("A profile file could not be written");
    return false;
}

} // namespace

CUserConfig::CUserConfig() : m_defaultPath(kVelmora), m_profileFile(ProfileFile())
{
    CopyTemplate(ProfileTemplate(), m_profileFile);
    CXmlDocumentWrapper doc;
    // When the profile file cannot be read, the current user stays empty and later lookups find no
    // profile.
    if (doc.Load(m_profileFile))
        m_currentUser = doc.AsNode().GetAttribVal(0);
}

QString CUserConfig::ProfileFile()
{
    return DocumentsFolder() + QStringLiteral("/Inkora/UserConfig.xml");
}

QString CUserConfig::KeyFile()
{
    return DocumentsFolder() + QStringLiteral("/Inkora/CustomToolBar.xml");
}

QString CUserConfig::ProfileTemplate()
{
    return ProgramFolder() + QStringLiteral("/UI/UserConfig.xml");
}

QString CUserConfig::KeyTemplate()
{
    return ProgramFolder() + QStringLiteral("/UI/CustomToolBar.xml");
}

QString CUserConfig::KeyPicture(const QString& name)
{
    // The per-user key file names pictures of the Icon folder and nothing else.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return QString();
    return ProgramFolder() + QStringLiteral("/UI/Icon/") + name;
}

QString CUserConfig::FallbackPath()
{
    return DocumentsFolder() + QLatin1Char('/') + kVelmora;
}

bool CUserConfig::CopyTemplate(const QString& templatePath, const QString& path)
{
    // A link, even a dangling one, counts as present and is left alone.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    if (!QFileInfo(templatePath).isFile())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy never replaces an existing file.
    return QFile::copy(templatePath, path) || QFileInfo::exists(path);
}

bool CUserConfig::LoadProfiles(CXmlDocumentWrapper& doc) const
{
    CopyTemplate(ProfileTemplate(), m_profileFile);
    // A file that loads without a valid root element counts as unreadable.
    return doc.Load(m_profileFile) && doc.AsNode().IsValid();
}

std::vector<CXmlNodeWrapper> CUserConfig::Users(const CXmlNodeWrapper& root)
{
    return ElementChildren(root);
}

CXmlNodeWrapper CUserConfig::FindUser(const CXmlNodeWrapper& root, const QString& name)
{
    CXmlNodeWrapper found;
    // There is no early exit: a later match replaces an earlier one, so the last profile of the
    // name wins, matching IndexOfUser's lastIndexOf.
    for (const CXmlNodeWrapper& user : Users(root))
        if (user.GetAttribVal(0) == name)
            found = user;
    return found;
}

void CUserConfig::GetUserNames(QStringList& names)
{
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return;
    for (const CXmlNodeWrapper& user : Users(doc.AsNode()))
        names.append(user.GetAttribVal(0));
}

bool CUserConfig::UserExists(const QString& name)
{
    QStringList names;
    GetUserNames(names);
    return names.contains(name);
}

int CUserConfig::IndexOfUser(const QString& name)
{
    QStringList names;
    GetUserNames(names);
    const qsizetype at = names.lastIndexOf(name);
    // For example, names A, B, A and the name A give 2.
    return at < 0 ? 0 : int(at);
}

QString CUserConfig::GetDefaultPath()
{
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return QString();
    const CXmlNodeWrapper user = FindUser(doc.AsNode(), m_currentUser);
    const QString path = user.IsValid() ? user.GetAttribVal(1) : QString();
    // Only an absolute folder is taken as written: a relative one would land wherever the
    // program happens to run.
    if (path == kVelmora || path.trimmed().isEmpty() || QDir::isRelativePath(path))
        m_defaultPath = FallbackPath();
    else
        m_defaultPath = path;
    return m_defaultPath;
}

void CUserConfig::SetCurrentUser(const QString& name)
{
    // The name is kept in memory even when the file cannot be read or written.
    m_currentUser = name;
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return;
    CXmlNodeWrapper root = doc.AsNode();
    if (SetAttributeAt(root, 0, QStringLiteral("CurName"), name))
        Save(doc);
}

void CUserConfig::AddUser(const QString& name, const QString& defaultPath)
{
    // The keys are read before the profile file is opened; an unreadable key file gives an empty
    // Keys value.
    const QString keys = ShownKeysText();
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return;
    CXmlNodeWrapper root = doc.AsNode();
    // The new profile is appended after the last child, so a duplicate name would make it the one
    // FindUser returns.
    CXmlNodeWrapper user = root.InsertNode(root.NumNodes(), QStringLiteral("User"));
    if (!user.IsValid())
        return;
    user.SetValue(QStringLiteral("Name"), name);
    user.SetValue(QStringLiteral("DefPath"), defaultPath);
    user.SetValue(QStringLiteral("Keys"), keys);
    Save(doc);
}

void CUserConfig::DeleteCurrentUser()
{
    if (m_currentUser == QLatin1String(kAdminUser))
        return;
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return;
    CXmlNodeWrapper root = doc.AsNode();
    const CXmlNodeWrapper user = FindUser(root, m_currentUser);
    // The last profile of the current name is removed. The switch to kAdminUser below happens even
    // when no profile was found.
    if (user.IsValid() && root.RemoveNode(user).IsValid())
        Save(doc);
    SetCurrentUser(QString::fromLatin1(kAdminUser));
}

std::vector<int> CUserConfig::ParseKeys(const QString& text)
{
    std::vector<int> keys;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1Char('_'), from);
        if (at < 0)
            break;   // text after the last "_" is no key
        // For example, "3_12_7" gives 3 and 12.
        keys.push_back(ParseIntText(QStringView(text).mid(from, at - from)));
        from = at + 1;
    }
    return keys;
}

void CUserConfig::GetUserKeys(std::vector<int>& keys)
{
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return;
    const CXmlNodeWrapper user = FindUser(doc.AsNode(), m_currentUser);
    if (!user.IsValid())
        return;
    const std::vector<int> parsed = ParseKeys(user.GetAttribVal(2));
    // The keys are appended to what the caller passed in; nothing is cleared.
    keys.insert(keys.end(), parsed.begin(), parsed.end());
}

void CUserConfig::StoreCurrentKeys()
{
    const QString keys = ShownKeysText();
    CXmlDocumentWrapper doc;
    if (!LoadProfiles(doc))
        return;
    // The profile that the reads use, so that a duplicate name cannot swallow the change.
    CXmlNodeWrapper user = FindUser(doc.AsNode(), m_currentUser);
    if (user.IsValid() && SetAttributeAt(user, 2, QStringLiteral("Keys"), keys))
        Save(doc);
}

void CUserConfig::ApplyUserKeys()
{
    std::vector<int> keys;
    // With no readable profile for the current user the list is empty, and the loop below then
    // hides every key.
    GetUserKeys(keys);
    CXmlDocumentWrapper doc;
    if (!LoadKeyFile(doc))
        return;
    bool changed = false;
    for (CXmlNodeWrapper key : KeyElements(doc)) {
        const bool shown = std::find(keys.begin(), keys.end(), KeyId(key)) != keys.end();
        // Attribute 10 is the show flag that IsKeyShown reads. A single save at the end covers all
        // keys.
        changed |= SetAttributeAt(key, 10, QStringLiteral("show"), shown ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (changed)
        Save(doc);
}

void CUserConfig::ShowKeyInProfile(int id)
{
    SetKeyShown(id, true);
    StoreCurrentKeys();
}

void CUserConfig::HideKeyInProfile(int id)
{
    SetKeyShown(id, false);
    StoreCurrentKeys();
}

std::vector<CXmlNodeWrapper> CUserConfig::KeyElements(const CXmlDocumentWrapper& keys)
{
    const std::vector<CXmlNodeWrapper> bars = ElementChildren(keys.AsNode());
    if (bars.empty())
        return {};
    // Only the root's first element child is taken as the bar; any further bars are ignored.
    return ElementChildren(bars.front());
}

int CUserConfig::KeyId(const CXmlNodeWrapper& key)
{
    // Attribute 1 holds the id.
    return ParseIntText(key.GetAttribVal(1));
}

bool CUserConfig::IsKeyShown(const CXmlNodeWrapper& key)
{
    return key.NumAttributes() >= 11 && ParseIntText(key.GetAttribVal(10)) == 1;
}

bool CUserConfig::SetKeyShown(int id, bool shown)
{
    CXmlDocumentWrapper doc;
    if (!LoadKeyFile(doc))
        return false;
    bool changed = false;
    for (CXmlNodeWrapper key : KeyElements(doc))
        if (KeyId(key) == id)
            changed |= SetAttributeAt(key, 10, QStringLiteral("show"), shown ? QStringLiteral("1") : QStringLiteral("0"));
    // Every key carrying the id is set. When none changed, nothing is written and false comes
    // back, as it also does for a failed write.
    return changed && Save(doc);
}

QString CUserConfig::ShownKeysText()
{
    CXmlDocumentWrapper doc;
    // Both an unreadable file and a bar with no shown key give an empty string.
    if (!LoadKeyFile(doc))
        return QString();
    QString text;
    for (const CXmlNodeWrapper& key : KeyElements(doc))
        if (IsKeyShown(key))
            text += FormatIntText(KeyId(key)) + QLatin1Char('_');
    return text;
}

bool CUserConfig::SetAttributeAt(CXmlNodeWrapper& node, int index, const QString& name, const QString& value)
{
    pugi::xml_node n = node.Interface();
    if (n.type() != pugi::node_element)
        return false;
    pugi::xml_attribute a = n.first_attribute();
    // The walk stops early when the element has no attribute at that index, leaving a null
    // attribute.
    for (int i = 0; a && i < index; ++i)
        a = a.next_attribute();
    const QByteArray bytes = value.toUtf8();
    if (a) {
        // An unchanged value reports false, so callers skip the write.
        if (QByteArray(a.value()) == bytes)
            return false;
        a.set_value(bytes.constData());
        return true;
    }
    const int before = node.NumAttributes();
    // The named attribute may already sit at another position, so counting attributes and
    // comparing the old value tell whether SetValue changed anything. For example, a key with 10
    // attributes and index 10 gets "show" added and reports true.
    const QString old = QString::fromUtf8(n.attribute(name.toUtf8().constData()).value());
    node.SetValue(name, value);
    return node.NumAttributes() != before || old != value;
}
