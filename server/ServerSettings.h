#pragma once
// "tvr1.cfg" (calibration and options) and "tvr.cfg" (connection state, language, and the
// optional [Usb] board identity) in "Board Files" under the Documents folder.

#include "ServerState.h"
#include "UsbTransport.h"

#include <QString>
#include <QStringList>

// What loading "tvr1.cfg" found that the user must hear of.
struct SettingsLoad {
    // The stored screen differs from the current one in both dimensions: the caller warns
    // with text "0" (the board values are then kept).
    bool screenChanged = false;
    // The stored calibration is damaged (a key missing, a value that is no number or out of
    // range, points no calibration can take): there is no mapping, as before any
    // calibration, and the caller asks for a new one.
    bool damaged = false;
    // AutoRun could not be read: the caller sets it from whether the start-up entry is there.
    bool autoRunLost = false;
};

class ServerSettings {
public:
    // Folder defaults to DocumentsFolder() + "/Board Files".
    explicit ServerSettings(QString folder = {});

    QString folder() const { return folder_; }
    QString settingsPath() const;   // tvr1.cfg
    QString connectionPath() const; // tvr.cfg

    // Loads tvr1.cfg into the state and computes the homography for the current screen
    // (state.screenX/Y). Without any calibration key the default rectangle is used; once
    // one is there, all must be there and hold numbers strictly.
    // An option lost to damage (a value that is no number, or a key missing from a file
    // that holds a calibration or cannot be read at all) takes the value that keeps the
    // board usable: edge zones on, so the corner can start the calibration the damage asks
    // for, and right click by holding on.
    SettingsLoad LoadSettings(ServerState& state) const;
    // Writes every key of tvr1.cfg from the state: after a completed calibration only.
    // On failure *error gets the system's reason (an errno value, 0 when none was given).
    bool SaveSettings(const ServerState& state, int* error = nullptr) const;
    // An option toggle writes its own [Setting] key and nothing else.
    bool SaveOption(const char* key, int value) const;
    bool SaveConnectState(int connected) const;

    int StoredLanguage(int defaultValue) const;
    bool SaveLanguage(int langId) const;
    UsbConfig usbConfig() const;

private:
    bool ensureFolder() const;
    QString folder_;
};

// The start-up entry: an XDG autostart file "Server.desktop" in the user's own autostart
// folder, standing for the start-up shortcut "Server.lnk".
// Both entries the server writes offer the tray menu's Calibrate, and the menu itself, as
// desktop actions, for desktops that show no tray.
class Autostart {
public:
    // Folder defaults to $XDG_CONFIG_HOME/autostart; program to this executable.
    explicit Autostart(QString folder = {}, QString program = {});
    QString entryPath() const;
    bool CreateShortcut() const;
    // The entry's text: the start-up entry (hidden from menus) or the menu entry.
    QString EntryText(bool startup) const;
    // The application menu's entry "velmora-server.desktop" under dataHome/applications
    // (default $XDG_DATA_HOME), written when missing or different; false when it cannot be.
    bool WriteMenuEntry(const QString& dataHome = {}) const;
    // The program an entry starts (its Exec line's first word), empty when none.
    static QString GetShortcutTarget(const QString& desktopFile);
    // Removes every entry in the folder that starts this program; others stay.
    void RemoveStartupShortcuts() const;
    // An entry in the folder starts this program.
    bool HasStartupShortcut() const;

private:
    // The folder's entries that start this program.
    QStringList OwnEntries() const;
    QString folder_;
    QString program_;
};
