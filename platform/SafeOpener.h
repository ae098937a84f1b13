#pragma once
// The one way the annotation program hands a link or a file to the desktop. Only web
// addresses (http, https) and existing regular files that are no program reach the
// desktop's opener; everything else is refused with a message. Nothing passes a shell.

#include <QString>
#include <QUrl>

#include <functional>

// Empty when the target may be opened, else why not. A target is a URL with a scheme or
// a local path; url receives what would be opened.
QString CheckOpenTarget(const QString& target, QUrl* url = nullptr);
// Opens an allowed target with the desktop (xdg-open through QDesktopServices). False with
// the reason in error when it was refused or could not be handed over.
bool OpenSafely(const QString& target, QString* error = nullptr);
// Stands in for the desktop's opener (tests); an empty function restores it.
void SetDesktopOpenerForTests(std::function<bool(const QUrl&)> opener);

// Starts a program file detached, with no arguments. False when it is no executable
// regular file or did not start.
bool StartProgramDetached(const QString& program, QString* error = nullptr);
// Stands in for starting programs (tests); an empty function restores it.
void SetProgramStarterForTests(std::function<bool(const QString&)> starter);
