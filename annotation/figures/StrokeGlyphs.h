#pragma once
// Where a character's strokes come from: one closed outline per stroke, in writing order,
// in a 200 x 200 box. "StrokeData.dat" in the program folder holds per-stroke outlines;
// a character it lacks takes the contours of a Kai font, which often join strokes.

#include <QByteArray>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <vector>

using StrokeList = std::vector<QPainterPath>;

class IStrokeSource {
public:
    virtual ~IStrokeSource() = default;
    // The strokes of the first character of text (empty for an empty text).
    virtual StrokeList Strokes(const QString& character) const = 0;
};

// A read-only view of the bytes of a stroke data file. The layout:
//   "INKSTRK1", uint32 n, n x (uint32 code point, uint32 offset, uint32 length) sorted by
//   code point, then the text block: per character its strokes as SVG path text in a
//   1024 box (y up, baseline 900 below the top), one stroke per line.
// Every count and offset is checked against the bytes; a damaged file holds no character.
class StrokeDataFile {
public:
    StrokeDataFile() = default;
    explicit StrokeDataFile(QByteArray bytes);
    static StrokeDataFile FromFile(const QString& path);

    bool IsValid() const { return count_ > 0; }
    int CharacterCount() const { return count_; }
    // False when the character has no entry; strokes is then untouched.
    bool Lookup(char32_t code, StrokeList& strokes) const;

private:
    QByteArray bytes_;
    int count_ = 0;
    qsizetype blob_ = 0;
};

// One SVG path text (M, L, Q, C and Z, absolute) of the 1024 box, mapped onto the 200 box.
// Unknown commands or missing numbers end the path where they stand.
QPainterPath ParseStrokePath(const QByteArray& text);

// The first character of text as a code point; 0 for an empty text. A surrogate pair counts as one.
char32_t FirstCodePoint(const QString& text);
QString FirstCharacter(const QString& text);

// The contours of the character in the Kai font at em size 200, split at every move.
StrokeList FontStrokes(const QString& character);

// The program's source: the data file of the program folder (read once), then the font.
const IStrokeSource& StrokeSource();
// Tests put a fake in place; null restores the program's source.
void SetStrokeSourceForTests(std::shared_ptr<IStrokeSource> source);
