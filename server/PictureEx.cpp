/*
 * Shows a still picture or the frames of an animated GIF, decoded by Qt's image reader, through an
 * off-screen back buffer that paintEvent copies to the widget. LoadFromMemory replaces all frames
 * and sizes the buffer. Draw starts at frame 0 and arms a single-shot timer that advances one
 * frame and re-arms with that frame's own delay. MakeHoldIndicatorGif builds a small looping GIF
 * in memory from a four-colour palette and a literal-only LZW code stream.
 */
#include "PictureEx.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Single-shot rather than repeating, so each frame is shown for its own delay: the timeout
        // moves to the next frame first, then waits for that frame's delay.
        advance();
        timer_.start(currentDelayMs());
    });
}

CPictureEx::~CPictureEx()
{
    ReleaseFrames();
}

int CPictureEx::effectiveDelayMs(int hundredths)
{
    // Delays of 4 hundredths or less, and the missing delay -1, fall back to 100 ms; 5 gives 50 ms
    // and 10 gives 100 ms.
    return hundredths > 4 ? hundredths * 10 : 100;
}

bool CPictureEx::LoadFromResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LoadFromMemory(f.readAll());
}

bool CPictureEx::LoadFromMemory(const QByteArray& data)
{
    // Frames are released first, so a failed load leaves the control empty rather than still
    // showing the old picture.
    ReleaseFrames();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Data with a GIF signature is read as a GIF and may yield many frames; anything else goes to
    // Qt's format detection, and only its first frame is kept.
    const bool gif = data.startsWith("GIF87a") || data.startsWith("GIF89a");
    QImageReader reader(&buffer, gif ? QByteArray("gif") : QByteArray());
    std::vector<Frame> frames;
    for (;;) {
        QImage img;
        if (!reader.read(&img))
            break;
        Frame f;
        f.image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Qt reports the delay in ms with its own floor; keep the file's value in hundredths.
        const int ms = reader.nextImageDelay();
        // A 100 ms delay is stored as 10 hundredths; a missing or zero delay becomes -1, which
        // effectiveDelayMs later turns into 100 ms.
        f.delay = gif ? (ms > 0 ? ms / 10 : -1) : -1;
        frames.push_back(std::move(f));
        if (!gif || !reader.supportsAnimation())
            break;
    }
    if (frames.empty())
        return false;
    const QSize size = frames.front().image.size();
    frames_ = std::move(frames);
    buffer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    buffer_.fill(palette().color(QPalette::Button));
    background_ = palette().color(QPalette::Button);
    resize(size);
    return true;
}

void CPictureEx::SetBkColor(const QColor& colour)
{
    if (buffer_.isNull())
        return;
    background_ = colour;
    buffer_.fill(colour);
    update();
}

void CPictureEx::SetTransparentColor(const QColor& key)
{
    // Only the RGB part is compared, so a pixel matches the key whatever its alpha, and each match
    // becomes a fully transparent zero pixel.
    const QRgb k = key.rgb() & 0xFFFFFF;
    for (Frame& f : frames_) {
        QImage img = f.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == k)
                    line[x] = 0;
        }
        f.image = img;
    }
    // The background turns transparent too and the current frame is redrawn, so key-coloured
    // pixels also vanish from the back buffer.
    if (!buffer_.isNull()) {
        background_ = Qt::transparent;
        render();
    }
}

QImage CPictureEx::OpaqueUnion() const
{
    if (buffer_.isNull())
        return {};
    // Every frame is drawn over a transparent image, so a pixel ends up opaque when it is opaque
    // in any frame; a window shaped to this alpha covers the whole animation.
    QImage out(buffer_.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (frames_.empty())
        p.drawImage(0, 0, buffer_);
    for (const Frame& f : frames_)
        p.drawImage(0, 0, f.image);
    return out;
}

int CPictureEx::currentDelayMs() const
{
    if (frames_.empty())
        return 100;
    return effectiveDelayMs(frames_[size_t(current_)].delay);
}

void CPictureEx::render()
{
    if (buffer_.isNull() || frames_.empty())
        return;
    buffer_.fill(background_);
    QPainter p(&buffer_);
    p.drawImage(0, 0, frames_[size_t(current_)].image);
    update();
}

bool CPictureEx::Draw()
{
    if (buffer_.isNull())
        return false;
    current_ = 0;
    render();
    if (frames_.size() > 1)
        timer_.start(currentDelayMs());
    return true;
}

void CPictureEx::advance()
{
    if (frames_.empty())
        return;
    current_ = (current_ + 1) % int(frames_.size());
    render();
}

void CPictureEx::StopAnimation()
{
    timer_.stop();
}

void CPictureEx::ReleaseFrames()
{
    StopAnimation();
    frames_.clear();
    buffer_ = QImage();
    background_ = Qt::white;
    current_ = 0;
}

void CPictureEx::paintEvent(QPaintEvent*)
{
    if (buffer_.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
}

namespace {

// GIF writer for small code-drawn images: 8-bit codes, a clear code before the code width
// would grow, so no dictionary is ever built (larger files, trivially correct).
void PutWord(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

QByteArray EncodeIndices(const QByteArray& indices)
{
    // Indices use 7 bits, so clear is 128, end is 129 and every code is written 8 bits wide.
    const int minCode = 7, clear = 1 << minCode, end = clear + 1, width = minCode + 1;
    QByteArray bytes;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    put(clear);
    for (char c : indices) {
        // After a clear, each code after the first adds a decoder table entry from 130 on, so
        // after 126 codes the next free entry is 255, still 8 bits wide; one more code would make
        // it 256 and widen the codes.
        if (sinceClear == clear - 2) {
            put(clear);
            sinceClear = 0;
        }
        put(uint8_t(c) & 0x7F);
        ++sinceClear;
    }
    put(end);
    if (bits > 0)
        bytes.append(char(acc & 0xFF));
    QByteArray out;
    out.append(char(minCode));
    // The stream goes out in sub-blocks of at most 255 bytes, each led by its length and closed by
    // a zero-length block; a 64 x 64 frame gives 4096 indices plus 33 clears and an end, 4130
    // bytes, so 16 full blocks and one of 50.
    for (int i = 0; i < bytes.size(); i += 255) {
        const QByteArray chunk = bytes.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append(char(0));
    return out;
}

} // namespace

QByteArray MakeHoldIndicatorGif()
{
    const int size = 64, frames = 8;
    // Palette: 0 magenta (the colour key), 1 white, 2 blue, 3 dark blue.
    const QRgb palette[4] = {qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(40, 110, 230), qRgb(20, 50, 140)};
    QByteArray gif("GIF89a");
    PutWord(gif, size);
    PutWord(gif, size);
    gif.append(char(0xF6)); // global table of 128 entries (7 bits per index)
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 128; ++i) {
        const QRgb c = palette[i < 4 ? i : 0];
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < frames; ++f) {
        QImage img(size, size, QImage::Format_RGB32);
        img.fill(palette[0]);
        {
            QPainter p(&img);
            // With antialiasing off, every drawn pixel is exactly one palette colour; a pixel that
            // matches none still falls back to index 0, the key.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(QColor(palette[3]), 6));
            p.drawEllipse(QRectF(12, 12, 40, 40));
            p.setPen(QPen(QColor(palette[2]), 6));
            // Qt angles are in sixteenths of a degree: frame f starts the arc at -45f degrees and
            // spans 45(f+1) degrees, so frame 0 shows 45 degrees and frame 7 the full circle.
            p.drawArc(QRectF(12, 12, 40, 40), -f * 45 * 16, (f + 1) * 45 * 16);
            p.setPen(QPen(QColor(palette[1]), 2));
            p.drawPoint(32, 32);
        }
        QByteArray indices;
        indices.reserve(size * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb c = img.pixel(x, y);
                int best = 0;
                for (int i = 0; i < 4; ++i)
                    if ((c & 0xFFFFFF) == (palette[i] & 0xFFFFFF))
                        best = i;
                indices.append(char(best));
            }
        gif.append("\x21\xF9\x04\x00", 4);
        PutWord(gif, 10); // 100 ms
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2C));
        PutWord(gif, 0);
        PutWord(gif, 0);
        PutWord(gif, size);
        PutWord(gif, size);
        gif.append(char(0));
        gif.append(EncodeIndices(indices));
    }
    gif.append(char(0x3B));
    return gif;
}
