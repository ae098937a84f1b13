#pragma once
// The small free helpers the document model needs first: folders, files, the screen, the
// busy wait, PNG bytes and image files (and the bytes pictures are stored with), and a few drawing primitives that keep the
// geometry of the original drawing calls.

#include "types.h"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;

// Program folder, no trailing slash.
QString GetModuleFolder();
// The private per-user temporary folder, with a trailing '/'; empty when none can be made.
QString GetTempFolder();
// Creates every missing folder of path. A last component holding a point is taken for a
// file name and not created (so "a/b/c.d" creates "a/b"). True when the folder exists after.
bool CreateFolderTree(const QString& path);
// True when an entry of exactly that name exists; a name with '*' or '?' that matches no
// entry literally is also tried as a pattern in its folder.
bool FileExists(const QString& path);

int GetScreenWidth();
int GetScreenHeight();
// Waits until Tick() has advanced by at least ms (unsigned difference, so the tick's
// wrap-around does not stall it). Sleeps between looks instead of spinning.
void BusyWait(unsigned ms);

// Index of the first image writer for the MIME type, -1 when there is none.
int GetEncoderClsid(const QString& mimeType);
// Pictures larger than this are never decoded (8192 x 8192 pixels).
inline constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;
// Lets Qt's picture decoders take what kMaxPicturePixels allows (at 8 bytes a pixel, as
// pictures of 16 bits a channel decode); Qt's own default refuses pictures well below the
// rule, which then would open empty. Every program calls it first thing at start.
void ApplyPictureAllocationLimit();
// Pixels of the picture the bytes hold, read from its header without decoding it (of an SVG
// drawing, from its start: see SvgStart.h); -1 when the header does not tell.
int64_t PicturePixels(const QByteArray& bytes);
// PicturePixels of a picture file, reading no more of it than its header.
int64_t PictureFilePixels(const QString& path);
// The markup a drawing may hold (of a compressed one, inflated): drawings of tens of MB
// still open, while a small compressed file that inflates to gigabytes is refused as a
// picture over kMaxPicturePixels is, inflated no further than this to tell.
inline constexpr qsizetype kMaxDrawingBytes = qsizetype(64) << 20;
void SetMaxDrawingBytesForTests(qsizetype bytes);   // 0 restores kMaxDrawingBytes
// Pictures of up to this many pixels decode in a moment, on the window's thread.
inline constexpr int64_t kQuickPicturePixels = int64_t(2) << 20;
// So do drawings of up to this much markup, and no larger: a drawing's cost is its markup,
// not its pixels (one of 29 MB over 800 x 600 takes seconds), while an icon's is a moment.
inline constexpr qsizetype kQuickDrawingBytes = 256 * 1024;
enum class PictureCost {
    Refused,   // announces more than a picture may have: never decoded
    Quick,     // decodes in a moment
    Long,      // larger, or its header does not tell: for a worker
};
// What decoding the picture file costs, from its header (and of a compressed drawing, from
// inflating no more than kQuickDrawingBytes), without decoding it.
PictureCost PictureFileCost(const QString& path);
// Decodes image bytes as a lesson stores them, shown as they always were (no EXIF
// orientation); nullptr for null or empty input. Bytes that cannot be decoded, and a
// picture over kMaxPicturePixels or a drawing over kMaxDrawingBytes, give a null QImage
// (present but unusable, draws nothing).
// A PNG's text, EXIF and other chunks that do not shape its pixels are never read.
std::unique_ptr<QImage> ImageFromMemory(const uint8_t* bytes, int length);
// PNG bytes of the image into out: 0 (out empty) for a null pointer, else 1; an image that
// cannot be encoded leaves out empty.
int ImageToPngMemory(QByteArray& out, const QImage* image);
// True when the file's header is that of a picture a reader here takes, announcing no more
// than kMaxPicturePixels; its pixels are not decoded, so one damaged after its header is
// still a picture here (and LoadImageFromFile gives nothing for it). An SVG drawing's header
// is its start, up to its root element; markup whose root is no svg is no picture, nor is a
// file of more markup than kMaxDrawingBytes (what a compressed one inflates to is not read).
bool IsImageFile(const QString& path);
// True when the bytes are a PNG that holds nothing but its picture: the chunks that shape
// its pixels (a colour profile among them) within a small allowance, each with its CRC
// right, nothing after its end. Text, EXIF, animation frames, a damaged chunk and bytes
// after the end are not.
bool PngHoldsOnlyPixels(const QByteArray& bytes);
// The decoded image, upright as its EXIF orientation asks, or nullptr (also for a picture
// over kMaxPicturePixels or a drawing over kMaxDrawingBytes); the file is read whole and
// not kept open. Every picture file the programs read goes through here.
std::unique_ptr<QImage> LoadImageFromFile(const QString& path);
// The file's picture as LoadImageFromFile shows it, upright, decoded at no more than box
// (its proportions kept, never larger than it is, but a drawing, which is drawn to fill
// it): a JPEG decodes at a fraction of its size and cost. A null QImage when the file gives
// no picture.
QImage LoadThumbnailFromFile(const QString& path, QSize box);
// LoadImageFromFile for a picture a document stores: a PNG file's own bytes, when they decode
// to exactly this picture and hold nothing else (PngHoldsOnlyPixels), are kept as the bytes
// it is stored with (see KeepPictureBytes); any other file's picture is encoded afresh.
std::unique_ptr<QImage> LoadPictureFromFile(const QString& path);

// ---- the bytes a picture is stored with ----
// Encoding a large picture takes seconds, so the bytes a picture is stored with (those it
// was read with, its file's own PNG, or its first encoding) are kept while its pixels stay
// as they were, and every save writes them again. They are known by the picture's
// cacheKey, which every change of its pixels changes; each entry shares the pixels it was
// made for and goes once nothing else holds them. Any thread.
void KeepPictureBytes(const QImage& image, const QByteArray& bytes);
// The kept bytes for image's pixels; else its PNG bytes, encoded now and kept. Empty for a
// null image or one that cannot be encoded.
QByteArray PictureBytes(const QImage& image);
// The kept bytes for image's pixels; empty when none are kept.
QByteArray KeptPictureBytes(const QImage& image);
// Lets go of the bytes of pictures nobody holds any longer (each save does, so that the
// pixels of a picture changed since go soon).
void DropUnheldPictureBytes();
// Tests: how many pictures PictureBytes has encoded, and how many bytes are kept.
int PictureEncodeCount();
int KeptPictureBytesCount();

// Every pixel whose alpha is not 0 gets alpha (0 is written as 1, so nothing visible
// vanishes). The image becomes Format_ARGB32.
void SetImageAlpha(QImage& image, int alpha);
void SetImageAlpha(QImage* image, int alpha);

// Size of text as measured in a layout box of rect's width and height at 0,0 (0 x 0: no
// limit). A trailing blank is measured as '_' so it counts.
QSize MeasureText(const QString& text, const FontSpec& font, const RectLTRB& rect);
QSize MeasureText(const QString& text, const QFont& font, const RectLTRB& rect);

// A picture of pictureSize scaled by one factor to the largest size box holds: one side is
// the box's, the other rounded and at least 1 pixel, so that a thin picture still shows.
// Every picture fitted into a box of pixels is sized here. Empty for an empty or not finite
// picture or an empty box.
QSize FitSize(QSizeF pictureSize, QSize box);
// Where DrawImageFit puts an image of imageSize: FitSize, centred in rect. Empty for an
// empty image or rectangle.
RectXYWH FitImageRect(QSize imageSize, const RectLTRB& rect);
// Draws the image scaled into rect (FitImageRect); nothing for a null or empty image.
void DrawImageFit(QPainter& g, const QImage* image, const RectLTRB& rect);

// How a dashed figure shows: its coordinates carried to device pixels, and the device area
// that shows (with whatever margin the pen needs).
struct DashView {
    QTransform toDevice;
    QRectF area;
};

// Liang-Barsky: the part of segment a-b inside the area, as parameters 0 <= t0 <= t1 <= 1;
// false when none of it is.
bool ClipSegment(QPointF a, QPointF b, const QRectF& area, double& t0, double& t1);

// Adds a dashed line to the path: dashes of period/2 every period, measured along x
// (along y for a vertical line), each dash a closed figure of its own. A period of 0 or
// less, or more dashes than any screen can show, adds one solid line instead. With a view,
// only the dashes that reach into its area are added, at the places they have on the whole
// line, and dashes that would show shorter than a device pixel give one solid line: a line
// far longer than the page costs what its visible part does.
void DrawDashedLine(QPainterPath& path, int x1, int y1, int x2, int y2, int period, const DashView* view = nullptr);
// Adds a rounded rectangle (corners of percent of the width and height) as one closed
// figure, starting a new figure. Returns true.
bool DrawRoundRect(int x1, int y1, int x2, int y2, int percent, QPainterPath& path);
