/*
 * Picks the server's user-facing texts: either the built-in English or the [Text] keys of a ".lng"
 * file in the program folder, chosen by the LANGID stored through ServerSettings. InitLanguage
 * picks the file at start-up, BuildLanguageMenu lists the files as Language menu items numbered
 * from 32776, and SelectLanguage maps a chosen item back to its file by the item's text. current_
 * is the shared state: LoadLangText and TranslateMenu read that file again on every call, and an
 * empty current_ means built-in texts everywhere.
 */
#include "ServerLanguage.h"

#include "Folders.h"
#include "IniFile.h"
#include "ServerSettings.h"
#include "WholeFile.h"

#include <QAction>
#include <QMenu>

namespace servertext {
const char* const kSettingChanged = "Setting be changed,Recalibrate!";
const char* const kTarget[4] = {"Please check top left white dot!(Stat.%d)", "Please check top right white dot!(Stat.%d)",
                                "Please check bottom right white dot!(Stat.%d)",
                                "Please check bottom left white dot!(Stat.%d)"};
const char* const kConnected = "Connected!";
const char* const kDisconnected = "DisConnect!";
const char* const kDisableRightClick = "Disable Right_Click";
const char* const kEnableRightClick = "Enable Right_Click";
const char* const kCalibrationTimedOut = "No touch for 30 seconds: calibration ended, nothing was changed.";
const char* const kCalibrationDamaged = "The stored calibration is damaged and is not used. Please calibrate the board again.";
const char* const kPointsNotLikeTargets =
    "Calibration not taken: the four touches do not lie like the targets. The previous calibration is kept.";
const char* const kPointsOnOneLine = "Calibration not taken: the four touches lie on one line. The previous calibration is kept.";
const char* const kPointsTooClose =
    "Calibration not taken: the four touches are too close together. The previous calibration is kept.";
const char* const kCalibrationNotSaved = "The calibration could not be saved: it is lost when the server ends.";
} // namespace servertext

// A non-empty folder replaces the program folder as the place searched for .lng files.
ServerLanguage::ServerLanguage(const ServerSettings& settings, QString programFolder)
    : settings_(settings), folder_(std::move(programFolder))
{
    if (folder_.isEmpty())
        folder_ = ProgramFolder();
}

// A file without the key reads as 0, the same value stored for built-in texts, and the menu leaves
// such files out.
int ServerLanguage::FileLangId(const QString& path)
{
    return IniFile::ReadInt(path, "Language", "Language", 0);
}

QStringList ServerLanguage::languageFiles() const
{
    QStringList out;
    // Full paths in the order SortedEntries gives; start-up and the menu both walk this order, so
    // they pick the same file when two share a LANGID.
    for (const QString& name : SortedEntries(folder_, {QStringLiteral("*.lng")}, QDir::Files))
        out << JoinPath(folder_, name);
    return out;
}

void ServerLanguage::InitLanguage(int userDefaultLangId)
{
    // The LANGID stored in the connection file, or the user's default when none is stored; 0 keeps
    // the built-in texts and writes nothing.
    const int wanted = settings_.StoredLanguage(userDefaultLangId);
    if (wanted == 0)
        return;
    for (const QString& path : languageFiles()) {
        if (FileLangId(path) == wanted) {
            current_ = path;
            // Writing the found LANGID back makes the user's default the stored choice, so
            // BuildLanguageMenu, which reads it with a 0 default, marks the same item. When no
            // file matches, current_ stays empty and nothing is stored.
            settings_.SaveLanguage(wanted);
            return;
        }
    }
}

int ServerLanguage::BuildLanguageMenu(QMenu* menu)
{
    const int wanted = settings_.StoredLanguage(0);
    listed_.clear();
    highest_ = menuid::kLanguageDefault;
    currentItem_ = menuid::kLanguageDefault;
    QAction* def = nullptr;
    // An existing "Default" item, found by its id, is reused rather than added again when the menu
    // is rebuilt.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == menuid::kLanguageDefault)
            def = a;
    if (!def) {
        def = menu->addAction(BuiltInMenuText(menuid::kLanguageDefault, false));
        def->setData(menuid::kLanguageDefault);
    }
    def->setCheckable(true);
    bool first = true;
    for (const QString& path : languageFiles()) {
        const int id = FileLangId(path);
        if (id == 0)
            continue;
        // Ids run from 32776 up to kLanguageLast (32824), so at most 49 files are listed and later
        // files are dropped.
        if (highest_ + 1 > menuid::kLanguageLast)
            break;
        // The separator goes in once, before the first listed file, and not at all when no file is
        // listed.
        if (first) {
            menu->addSeparator();
            first = false;
        }
        QAction* a = menu->addAction(QFileInfo(path).completeBaseName());
        a->setData(++highest_);
        a->setCheckable(true);
        listed_ << path;
        // The first file of the wanted language is the current one, as at start-up.
        if (id == wanted && currentItem_ == menuid::kLanguageDefault)
            currentItem_ = highest_;
    }
    // A checkable item is checked only when its id equals currentItem_; when no listed file has
    // the stored LANGID, that is Default.
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == currentItem_);
    return currentItem_;
}

void ServerLanguage::SelectLanguageFile(const QString& path)
{
    current_ = path;
    settings_.SaveLanguage(path.isEmpty() ? 0 : FileLangId(path));
}

void ServerLanguage::SelectLanguage(QMenu* menu, int itemId)
{
    int langId = 0;
    // Ids outside 32776 to highest_, 32775 itself included, select the built-in texts and store
    // LANGID 0.
    if (itemId < menuid::kLanguageDefault + 1 || itemId > highest_) {
        current_.clear();
        currentItem_ = menuid::kLanguageDefault;
    } else {
        QString text;
        // The file is found again from the item's text, the base name BuildLanguageMenu shows: an
        // item "French" maps to <folder>/French.lng.
        for (QAction* a : menu->actions())
            if (a->data().toInt() == itemId)
                text = a->text();
        // The item text names a file in the program folder; nothing else.
        text.remove(u'/').remove(u'\\').remove(u'\0');
        // After separators and NUL are stripped, refusing "", "." and ".." keeps the path a single
        // name directly in folder_; such a text falls back to the built-in texts.
        if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) {
            current_.clear();
            currentItem_ = menuid::kLanguageDefault;
        } else {
            current_ = JoinPath(folder_, text + QStringLiteral(".lng"));
            langId = FileLangId(current_);
            currentItem_ = itemId;
        }
    }
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == currentItem_);
    // A chosen file without a LANGID key stores 0 here, like Default.
    settings_.SaveLanguage(langId);
}

QString ServerLanguage::LoadLangText(const QString& key, const QString& defaultText) const
{
    // With no current file the built-in text comes back without touching the disk; otherwise the
    // file is parsed on each call, so an edited file takes effect at once.
    if (current_.isEmpty())
        return defaultText;
    IniFile ini;
    ini.Load(current_);
    // A file that lacks the key still gives the built-in text for it; a present key's text is cut
    // to 1023 characters.
    if (!ini.HasKey("Text", key))
        return defaultText;
    return ini.GetString("Text", key).left(1023);
}

QString ServerLanguage::LoadLangTextNumber(const QString& key, const QString& defaultText, int number) const
{
    QString text = LoadLangText(key, defaultText);
    // Only the first "%d" is replaced and other % signs stay as they are: with 3,
    // "...dot!(Stat.%d)" becomes "...dot!(Stat.3)".
    const int at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(number));
    return text;
}

QString ServerLanguage::SaveFailureText(int error) const
{
    const SaveFailureWords reason = SaveFailureReason(error);
    // SaveFailureReason gives a numeric key and an English fallback; key 0 yields an empty text,
    // any other key's decimal text is looked up in [Text] like the others.
    return reason.key == 0 ? QString() : LoadLangText(QString::number(reason.key), QString::fromLatin1(reason.english));
}

QString ServerLanguage::BuiltInMenuText(int id, bool popup)
{
    // In popup mode only position 0, the Language submenu, has a built-in title; other positions
    // return empty so the caller keeps their text.
    if (popup)
        return id == 0 ? QStringLiteral("Language") : QString();
    switch (id) {
    case menuid::kRightClick: return QStringLiteral("Disable Right_Click");
    case menuid::kShortCutKeys: return QStringLiteral("Enable Shortcut Key");
    case menuid::kAbout: return QStringLiteral("About...");
    case menuid::kAutoRun: return QStringLiteral("AutoRun");
    case menuid::kCalibrate: return QStringLiteral("Calibrate");
    case menuid::kExit: return QStringLiteral("Exit");
    case menuid::kLanguageDefault: return QStringLiteral("Default");
    // Ids not in the table, such as the language items from 32776 up, get an empty text and keep
    // the file name they were given.
    default: return {};
    }
}

void ServerLanguage::TranslateMenu(QMenu* popup) const
{
    // The tray popup is item 0 of menu 128 (key "|0"); its items hang below that key.
    if (current_.isEmpty()) {
        popup->setTitle(QStringLiteral("TVR Server"));
        // Going back to built-in texts also resets every item with a known id that the previous
        // file renamed.
        translateFromResource(popup, QStringLiteral("|0"));
        return;
    }
    IniFile ini;
    ini.Load(current_);
    const QString section = QString::number(menuid::kTrayMenu);
    if (ini.HasKey(section, QStringLiteral("|0")))
        popup->setTitle(ini.GetString(section, QStringLiteral("|0")));
    translateFromLng(popup, QStringLiteral("|0"));
}

void ServerLanguage::translateFromLng(QMenu* menu, const QString& parentKey) const
{
    IniFile ini;
    ini.Load(current_);
    const QString section = QString::number(menuid::kTrayMenu);
    const QList<QAction*> actions = menu->actions();
    // pos counts separators too, so a submenu's key is its index among all actions, for example
    // "|0|3" for the fourth entry below the popup.
    for (int pos = 0; pos < actions.size(); ++pos) {
        QAction* a = actions[pos];
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu()) {
            const QString key = parentKey + u'|' + QString::number(pos);
            if (ini.HasKey(section, key))
                a->setText(ini.GetString(section, key));
            translateFromLng(sub, key);
        } else {
            const int id = a->data().toInt();
            // Items without an id (data 0) are never renamed from the file; the others use their
            // id as key, for example "32773" for Calibrate.
            if (id == 0)
                continue;
            const QString key = QString::number(id);
            // A key the file lacks leaves the item's current text, which can still be a previous
            // file's translation.
            if (ini.HasKey(section, key))
                a->setText(ini.GetString(section, key));
        }
    }
}

void ServerLanguage::translateFromResource(QMenu* menu, const QString& parentKey) const
{
    const QList<QAction*> actions = menu->actions();
    for (int pos = 0; pos < actions.size(); ++pos) {
        QAction* a = actions[pos];
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu()) {
            // Only position 0 has a built-in submenu title, so other submenus keep theirs while
            // their items are still reset by id.
            const QString text = BuiltInMenuText(pos, true);
            if (!text.isEmpty())
                a->setText(text);
            translateFromResource(sub, parentKey + u'|' + QString::number(pos));
        } else {
            const QString text = BuiltInMenuText(a->data().toInt(), false);
            if (!text.isEmpty())
                a->setText(text);
        }
    }
}
