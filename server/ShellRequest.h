#pragma once
// What the tray menu offers, asked of the running server by a second start: desktops
// without a tray reach calibration and the menu through the desktop entry's actions
// ("VelmoraServer --calibrate", "VelmoraServer --menu").

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The request's message number. Clients of the server use 2045 and receive 2034; this one
// lies in the private application range and is answered only by the server's endpoint.
inline constexpr int32_t kWmServerShell = 0x8001;

enum ServerShellRequest : int32_t {
    kShellNone = 0,
    kShellCalibrate = 1, // answered 1 when the target screen is up, 0 without a board
    kShellMenu = 2,      // answered 1 when the menu is shown
};

// The request named on the command line (--calibrate or --menu), else kShellNone.
ServerShellRequest ShellRequestFromArguments(const QStringList& arguments);

// Sends the request to the server window "TVR_Server", trying again while the server is
// still starting, for at most waitMs. The server's answer, or nullopt when none came.
std::optional<int32_t> AskRunningServer(ServerShellRequest request, int waitMs);
