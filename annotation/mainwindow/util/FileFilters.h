#pragma once
// File dialog filters as the program writes them ("description|patterns|...||", patterns
// separated by ';') turned into the form Qt's file dialogs take, Qt's chosen filter back
// into the entry it came from, and a typed name and entry into what a save writes.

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

// What a save dialog's answer writes: the entry whose type is written and the path.
struct SaveTarget {
    int entry = 0;   // 1-based, 0 when none
    QString path;
};
// A typed name that ends in the extension of one of the filter's entries (case ignored,
// jpeg as jpg, tiff as tif, html as htm) is written as it reads, in that entry's type, the
// chosen entry preferred when several list it. Any other name is written in the chosen
// entry's type, with that entry's first extension added.
SaveTarget ResolveSaveTarget(const QString& typed, const QString& filter, int chosenEntry);
