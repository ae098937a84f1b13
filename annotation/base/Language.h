#pragma once
// Language files: INI files named "<language>.lng" in the program folder.
//   [Language] Language = the file's language identifier (0 or absent: never picked at
//              start-up), FontName, FontSize (points)
//   [Text]     <decimal key> = text
//   [<dialog id>] <control id> = control text
// One file is current at a time; with none, callers' built-in English texts are used.
// The chosen identifier is remembered in "Language.ini" [Main] Language of the per-user
// data folder. UI thread only.

#include <QFont>
#include <QHash>
#include <QString>

#include <optional>

class QWidget;

// Dynamic property that carries a control's dialog id for TranslateWindow.
inline constexpr const char* kCtrlIdProperty = "ctrlId";

// The per-user "Language.ini" path (Documents/Inkora/Language.ini).
QString DefaultLangSettingsFile();

// Where the chosen language identifier is kept; set once at start-up.
void SetLangSettingsFile(const QString& path);
// Start-up selection: the first "*.lng" (names sorted without case) whose identifier is
// the wanted one ([Main] Language, else the user's language) becomes current and its
// identifier is written back; a wanted 0 or no match leaves none current.
void InitLangFile();
// The same selection made on a worker while start-up goes on: any later call of this file
// takes its result first, waiting for it if need be. Call it on the thread that shows the
// windows, once the settings file is set.
void StartInitLangFile();
// Makes "<name>.lng" of the program folder current (it need not exist) and stores its
// identifier (0 when it has none). Folder parts of name are ignored. False when the choice
// could not be stored (IniFile::LastError() says why): it is current all the same, until
// the program ends.
bool LoadLangFile(const QString& name);
// [Text] key of the current file, at most 1023 characters, else defaultText (also for a
// present but empty value).
QString GetLanguageText(int key, const QString& defaultText);
// The same with "%1" filled in by value; a text without "%1" gets the value after it, so a
// translation that left it out still names the thing.
QString GetLanguageText(int key, const QString& defaultText, const QString& value);
// The current file's path; empty when none is current.
QString GetLangFilePath();
// The font named by the current file, or nullptr when there is none.
const QFont* GetLanguageFont();

// Applies the current file's section to the window and every descendant: a widget whose
// kCtrlIdProperty is set takes the text under that id, the window itself the text under
// its id (0 when unset; so key "0" is its title); every widget takes the language font.
// Nothing at all happens when no file is current.
void TranslateWindow(QWidget* window, unsigned section);
void TranslateWindow(QWidget* window, const QString& section);
// The same for controls given by id (for windows built without the property).
void TranslateControls(const QHash<unsigned, QWidget*>& controls, const QString& section);

// Puts text into a control the way setting its window text would: the title of a window,
// the caption of a button, label or group box, the content of an edit or editable combo.
void SetControlText(QWidget* control, const QString& text);
void SetCtrlId(QWidget* control, unsigned id);

// The font height for a size in points: minus points * dpi / 72, rounded (0 for 0).
int LanguageFontHeight(int points, int dpiY);

// Forgets the current file, font and settings path (tests and restarts).
void ResetLanguageState();
