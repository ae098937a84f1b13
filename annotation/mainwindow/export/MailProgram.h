#pragma once
// Opens the user's mail program with a new mail carrying a file, through xdg-email.

#include <QString>

#include <functional>

// "Class not registered": there is no mail program to start.
inline constexpr unsigned kNoMailProgram = 0x80040154u;
// The mail program crashed.
inline constexpr unsigned kMailProgramCrashed = 0x80004005u;

// Starts the program with the file and returns at once: kNoMailProgram when it cannot be
// found or started, else 0. xdg-email may take seconds to find that no mail client is
// installed, or stay for as long as the client it opened; so its end is not waited for:
// a failure exit code (or a crash) goes to failed from the event loop when it comes.
unsigned MailWithProgram(const QString& path, const QString& program = QStringLiteral("xdg-email"),
                         std::function<void(unsigned code)> failed = {});
