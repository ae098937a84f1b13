#pragma once
// The annotation program's user settings, "Setting.ini" section "SettingData" in the
// per-user data folder. Every value is text; integers follow the private-profile rule.

#include <QString>

struct InkoraSettings {
    int StartupPage = 0;   // 0 plain page, 1 transparent, 2 screen capture, 3 start picture
    int ReturnPage = 0;    // page added when coming back from the desktop: 0 none, 1 transparent, 2 screen
    int Gusture = 0;       // 1: a finger contact switches to the pan tool
    int RecordSound = 0;   // 1: the writing recorder records sound as well
    int AutoSaveTime = 5;  // minutes
    int RecTime = 800;     // milliseconds without pen activity before handwriting is typed
    QString RecLanguage;   // handwriting recogniser name

    // Documents/Inkora/Setting.ini
    static QString DefaultPath();
    // Missing file or keys give the defaults above.
    void Load(const QString& path);
    // Writes the seven keys in order, creating the folder; false when it cannot be written.
    bool Save(const QString& path) const;
};

// What the user is told when a choice could not be stored (error: the system's reason, as
// IniFile::LastError() gives it, or 0): the choice holds until the program ends, and the
// reason is named where the system gave one. One for the settings dialog, one for the
// language.
QString SettingsNotStoredText(int error);
QString LanguageNotStoredText(int error);
// text, and on a line of its own the reason of a failed write (the disk is full, not
// allowed, ...) in the words of a failed document save; text alone when error names none.
QString WithWriteFailureReason(const QString& text, int error);

inline constexpr int kDefaultAutoSaveMinutes = 5;
// Largest period whose milliseconds still fit a 32-bit timer interval.
inline constexpr int kMaxAutoSaveMinutes = 35791;
// The autosave timer's period: a value of 0 or less, or one too large for a timer, runs on
// the default period instead (the stored value is kept as it is).
int AutoSavePeriodMs(int minutes);
