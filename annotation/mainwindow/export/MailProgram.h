#pragma once
// Opens the user's mail program with a new mail carrying a file, through xdg-email.

#include <QString>

// "Class not registered": there is no mail program to start.
inline constexpr unsigned kNoMailProgram = 0x80040154u;

// 0 when the mail program took the file; kNoMailProgram when program cannot be found or
// started; otherwise the program's exit code.
unsigned MailWithProgram(const QString& path, const QString& program = QStringLiteral("xdg-email"));
