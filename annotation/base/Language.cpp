/*
 * Keeps one current language file in process-wide state: its parsed INI, its path, the font it
 * names, and where the choice is stored. Start-up selection runs either directly or on a worker
 * through a std::future. State() takes over the worker's result on first use, so every public call
 * sees the finished selection. Texts are read from [Text] by key. Widgets are translated by the id
 * held in their kCtrlIdProperty, or given by a map, from a section named after the dialog.
 */
#include "Language.h"

#include "Folders.h"
#include "IniFile.h"
#include "LangId.h"
#include "NumberText.h"
#include "PathUtils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <future>

namespace {

// These limits apply to values read from a language file, which is outside input.
constexpr int kMaxTextLength = 1023;
constexpr int kMaxFontNameLength = 31;
// A file's font size is outside input: keep it to something a screen can show.
constexpr int kMaxFontPixels = 1000;

// The worker builds a whole LanguageState of its own, and it replaces this one in a single
// assignment.
struct LanguageState {
    QString settingsPath;
    QString currentPath;
    IniFile current;   // parsed once when the file becomes current
    std::optional<QFont> font;
};

// The start-up selection made on a worker (StartInitLangFile), taken over by the first call
// that needs the state. Both only ever on the thread that shows the windows.
std::future<LanguageState>& PendingSelection()
{
    static std::future<LanguageState> pending;
    return pending;
}

// get() blocks until the worker is done and leaves the future invalid, so only the first call
// after StartInitLangFile waits.
LanguageState& State()
{
    static LanguageState state;
    if (PendingSelection().valid())
        state = PendingSelection().get();
    return state;
}

int DisplayDpiY()
{
    // The fallback of 96 applies when there is no GUI application or no primary screen.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return qRound(screen->logicalDotsPerInchY());
    return 96;
}

void MakeCurrent(LanguageState& s, const QString& path)
{
    s.currentPath = path;
    s.current.Load(path);   // a missing or unreadable file reads as empty
}

void BuildLanguageFont(LanguageState& s, int dpiY)
{
    // The font is reset first, so a file without FontName leaves no language font.
    s.font.reset();
    const QString face = s.current.GetString("Language", "FontName").left(kMaxFontNameLength);
    if (face.isEmpty())
        return;
    QFont font(face);
    const int height = LanguageFontHeight(s.current.GetInt("Language", "FontSize", 0), dpiY);
    // For example, FontSize 9 at 96 dpi gives a height of −12 and a pixel size of 12. FontSize 0
    // keeps the face's default size.
    if (height != 0)
        font.setPixelSize(std::clamp(std::abs(height), 1, kMaxFontPixels));
    s.font = font;
}

int LangIdOf(const QString& path)
{
    return IniFile::ReadInt(path, "Language", "Language", 0);
}

void SelectAtStart(LanguageState& s, int dpiY)
{
    // Everything is cleared first, so a wanted identifier of 0, or no matching file, leaves no
    // file current.
    s.currentPath.clear();
    s.current = IniFile();
    s.font.reset();

    const int wanted = IniFile::ReadInt(s.settingsPath, "Main", "Language", UserDefaultLangId());
    if (wanted == 0)
        return;
    const QString folder = ProgramFolder();
    // Sorted, so "the first file with the identifier" does not depend on the file system.
    for (const QString& name : SortedEntries(folder, {"*.lng"}, QDir::Files)) {
        const QString path = JoinPath(folder, name);
        if (LangIdOf(path) != wanted)
            continue;
        MakeCurrent(s, path);
        // The identifier is written back even when it came from the user's default rather than
        // from the settings file.
        IniFile::WriteString(s.settingsPath, "Main", "Language", FormatIntText(wanted));
        BuildLanguageFont(s, dpiY);
        return;
    }
}

} // namespace

QString DefaultLangSettingsFile()
{
    return JoinPath(GetUserDataFolder(), "Language.ini");
}

void SetLangSettingsFile(const QString& path)
{
    State().settingsPath = path;
}

void InitLangFile()
{
    SelectAtStart(State(), DisplayDpiY());
}

void StartInitLangFile()
{
    // The copy carries the settings path to the worker. The selection then writes to that path
    // from the worker thread.
    LanguageState start = State();
    const int dpiY = DisplayDpiY();
    // The dpi is read here on the calling thread and passed in, so the worker never queries the
    // screen.
    PendingSelection() = std::async(std::launch::async, [start = std::move(start), dpiY]() mutable {
        SelectAtStart(start, dpiY);
        return std::move(start);
    });
}

bool LoadLangFile(const QString& name)
{
    LanguageState& s = State();
    // The name comes from a menu item; never let it reach outside the program folder.
    const QString path = JoinPath(ProgramFolder(), PlainFileName(name) + ".lng");
    // The file becomes current before the write, so a failed write still leaves it in use.
    MakeCurrent(s, path);
    BuildLanguageFont(s, DisplayDpiY());
    // Without a settings file there is nowhere to keep the choice, and nothing failed.
    if (s.settingsPath.isEmpty())
        return true;
    // A file without an identifier stores 0.
    return IniFile::WriteString(s.settingsPath, "Main", "Language", FormatIntText(LangIdOf(path)));
}

QString GetLanguageText(int key, const QString& defaultText)
{
    const LanguageState& s = State();
    if (s.currentPath.isEmpty())
        return defaultText;
    const QString text = s.current.GetString("Text", QString::number(key));
    // A key that is present but empty still falls back to defaultText.
    return text.isEmpty() ? defaultText : text.left(kMaxTextLength);
}

QString GetLanguageText(int key, const QString& defaultText, const QString& value)
{
    const QString text = GetLanguageText(key, defaultText);
    // For example, "Missing: %1" with "x.so" gives "Missing: x.so", while "Missing" gives "Missing
    // x.so".
    if (text.contains(QLatin1String("%1")))
        return text.arg(value);
    return text + QLatin1Char(' ') + value;
}

QString GetLangFilePath()
{
    return State().currentPath;
}

const QFont* GetLanguageFont()
{
    const LanguageState& s = State();
    return s.font ? &*s.font : nullptr;
}

void SetControlText(QWidget* control, const QString& text)
{
    if (!control)
        return;
    // Being a window is checked first, so even a top-level label or button gets a window title
    // instead of its caption.
    if (control->isWindow())
        control->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A combo box that is not editable is left unchanged.
        if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
}

void SetCtrlId(QWidget* control, unsigned id)
{
    if (control)
        control->setProperty(kCtrlIdProperty, id);
}

namespace {

void TranslateOne(QWidget* widget, unsigned id, const QString& section)
{
    const LanguageState& s = State();
    const QString key = QString::number(id);
    // Only a present key changes the text, and a present empty value sets an empty text. The font
    // is applied in either case.
    if (s.current.HasKey(section, key))
        SetControlText(widget, s.current.GetString(section, key).left(kMaxTextLength));
    if (s.font)
        widget->setFont(*s.font);
}

} // namespace

void TranslateWindow(QWidget* window, const QString& section)
{
    if (!window || State().currentPath.isEmpty())
        return;
    const QVariant ownId = window->property(kCtrlIdProperty);
    TranslateOne(window, ownId.isValid() ? ownId.toUInt() : 0u, section);
    // findChildren searches every descendant, not only direct children.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->window() != window)
            continue;   // an owned popup window is not one of this window's controls
        const QVariant id = child->property(kCtrlIdProperty);
        if (id.isValid())
            TranslateOne(child, id.toUInt(), section);
        else if (State().font)
            child->setFont(*State().font);
    }
}

void TranslateWindow(QWidget* window, unsigned section)
{
    TranslateWindow(window, QString::number(section));
}

void TranslateControls(const QHash<unsigned, QWidget*>& controls, const QString& section)
{
    if (State().currentPath.isEmpty())
        return;
    // Null widgets in the map are skipped.
    for (auto it = controls.cbegin(); it != controls.cend(); ++it)
        if (it.value())
            TranslateOne(it.value(), it.key(), section);
}

int LanguageFontHeight(int points, int dpiY)
{
    // points * dpi / 72, rounded half away from zero.
    const long long product = static_cast<long long>(points) * dpiY;
    // For example, 11 points at 96 dpi gives 1056 + 36 = 1092, and 1092 / 72 = 15; 10 points gives
    // 996 / 72 = 13.
    const long long rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    // The lower bound of INT_MIN + 1 keeps std::abs in BuildLanguageFont defined for any result.
    return static_cast<int>(std::clamp(-rounded, static_cast<long long>(INT_MIN) + 1, static_cast<long long>(INT_MAX)));
}

void ResetLanguageState()
{
    // State() first takes any pending start-up selection, so a running worker is waited for before
    // the reset.
    State() = LanguageState();
}
