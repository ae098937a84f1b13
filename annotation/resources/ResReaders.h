#pragma once
// Readers of the resource library's files: text lines, figure sets, web shortcuts and tool
// shortcuts. Every reader takes outside bytes and is bounded by them.

#include "PenNode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>



// Longest line of a UTF-16 file (its carriage return included) and of any other file;
// longer lines go on in the next item.
inline constexpr int kMaxUtf16LineUnits = 100;
inline constexpr int kMaxTextLineUnits = 199;

// The lines of a text file: FF FE UTF-16LE and FE FF UTF-16BE keep the carriage return
// that ends a line (the line feed after it is dropped); anything else is UTF-8 (its BOM
// dropped), else GB18030, with the line breaks removed. A last line without a break
// still counts; the end of the file adds no empty line.
QStringList DecodeTextLines(const QByteArray& bytes);

enum class SetReadResult {
    Complete,   // every record the count promised
    Partial,    // the count, a record or a tag was damaged: the figures before it are kept
    Empty,      // fewer than 4 bytes
};

// A figure set: an int32 count and that many object records. Reads at most what the bytes
// hold; figures read before a damaged record stay in out.
SetReadResult ReadFigureSet(const QByteArray& bytes, std::vector<std::unique_ptr<PenNode>>& out);
// The bytes of a set holding the figures.
QByteArray WriteFigureSet(const std::vector<std::unique_ptr<PenNode>>& figures);
// Writes the set atomically; when keepBackup names a file that exists, it is first copied
// to "<path>.bak" (a set that was read only in part). False when anything failed.
bool SaveFigureSet(const QString& path, const std::vector<std::unique_ptr<PenNode>>& figures, bool keepBackup,
                   QString* error = nullptr);

// One object stored alone (a custom selection); null when the bytes hold none.
std::unique_ptr<PenNode> ReadSingleFigure(const QByteArray& bytes);

// The "URL=" of a web shortcut's [InternetShortcut] section; empty when there is none.
QString ReadUrlShortcut(const QString& path);
// What a tool shortcut starts: a symbolic link's target, or the "Target=" of a
// "[Shortcut]" file relative to programFolder. Empty when neither.
QString ResolveToolShortcut(const QString& path, const QString& programFolder);
