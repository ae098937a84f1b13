#pragma once
// Process-wide drawing services of the formula engine: the five level fonts, the formula
// colour, measuring and drawing a text in a box, the radical sign and stretched fences.
// Used on the UI thread only.
//
// Text is measured at a fixed 96 DPI whatever the screen, so a layout is the same on every
// machine and in headless tests; drawing scales the fonts to the target device so that
// what is drawn matches what was measured.

#include "types.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

constexpr int kMathLevelCount = 5;

// Deletes the present fonts and makes "Times New Roman" at size, size/2, ... size/16
// points. False (and no fonts at all) when the level-0 font cannot be made, as for a
// size that is not a positive number.
bool CreateMathFonts(float size);
// The font of a level 0..4, or null before CreateMathFonts or for any other level.
const QFont* GetMathFont(int level);
// The base size of the last successful CreateMathFonts (0 when there are no fonts).
float GetMathFontSize();

// The formula colour of the calling thread.
Color GetMathTextColor();
void SetMathTextColor(Color color);

struct MathTextSize {
    int width = 1;
    int height = 0;
};
// Width (one extra pixel, truncated) and height (line spacing, truncated) of a text at
// 96 DPI; (1, 0) without a font.
MathTextSize MeasureMathText(const QString& text, const QFont* font);
// The box of a formula leaf: wide enough for both the text's advance and its glyphs' ink
// (with a pixel of antialiasing either side), so that the glyphs of neighbouring boxes never
// overlap at any size; the text starts inkOffset pixels inside the box. (1, 0, 0) without a
// font or text.
struct MathLeafMetrics {
    int width = 1;
    int height = 0;
    int inkOffset = 0;
};
MathLeafMetrics MeasureMathLeaf(const QString& text, const QFont* font);
// Draws a leaf's text into the box laid out by MeasureMathLeaf at (left, top).
void DrawMathLeaf(QPainter& painter, const QString& text, Color color, int left, int top, const QFont* font);
// Height of "A" in the level-0 font: the unit of every vertical rule of the layout.
int MathAHeight();

// The box DrawMathText draws into: 2 pixels below the top, or centred vertically when the
// text is lower than the box.
RectLTRB MathTextBox(const QString& text, const QFont* font, int left, int top, int right, int bottom);
void DrawMathText(QPainter& painter, const QString& text, Color color, bool centred,
                  int left, int top, int right, int bottom, const QFont* font);

// A value as every formula shows it, in both programs: "%f", then trailing zeros and a
// trailing point removed (2.5, 3, -0.25), negative zero as "0". A value that this cannot
// show, below kMathNumberSmallest apart from 0 or with more significant digits than the
// computation holds, is shown with that many significant digits at most and an exponent
// where needed (3.33333333333333e-7, 1.21932631112635e17, 1e23): digits is
// kMathNumberDigits for a computed double, kMathFloatDigits for a float.
inline constexpr double kMathNumberSmallest = 0.000001;
inline constexpr int kMathNumberDigits = 15;
inline constexpr int kMathFloatDigits = 7;
QString FormatMathNumber(double value, int digits = kMathNumberDigits);
bool FindMathVariable(const QStringList& names, const QString& name);

// Pen width of bars and radicals: the level-0 font's whole point size / 15, at least 1.
int MathLineWidth();
// The five points of the radical sign over a box.
std::vector<PointI> MathRadicalPoints(int left, int top, int right, int bottom);
void DrawMathLine(QPainter& painter, Color color, int left, int top, int right, int bottom);

// Draws the text into its measured box, then stretches that picture into the given box.
void DrawStretchedGlyph(QPainter& painter, const QString& text, int left, int top, int right,
                        int bottom, const QFont* font);
void DrawStretchedGlyphTo(QPainter& painter, const QString& text, int left, int top, int right,
                          int bottom, const QFont* font);
