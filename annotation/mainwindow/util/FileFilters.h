#pragma once
// File dialog filters as the program writes them ("description|patterns|...||", patterns
// separated by ';') turned into the form Qt's file dialogs take, and Qt's chosen filter
// back into the entry it came from.

#include <QString>
#include <QStringList>

struct FileFilterEntry {
    QString description;   // blanks and tabs at the ends removed
    QStringList patterns;  // e.g. "*.bmp"; empty ones left out
};

// The entries in order; an empty or malformed tail adds nothing.
QList<FileFilterEntry> ParseFileFilter(const QString& filter);
// Each entry as "description (patterns)" (a description in brackets loses them), the
// entries joined by ";;" as QFileDialog expects.
QStringList QtFilterEntries(const QString& filter);
QString ToQtFilter(const QString& filter);
// The 1-based index of the entry a Qt filter string stands for, 0 when none.
int ChosenFilterIndex(const QString& filter, const QString& qtSelected);
