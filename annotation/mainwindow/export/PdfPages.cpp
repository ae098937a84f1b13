#include "PdfPages.h"

#include "WholeFile.h"
#include "Worker.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageWriter>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr double kPageWidth = 595.0;
constexpr double kPageHeight = 842.0;
constexpr double kAreaWidth = 515.0;
constexpr double kAreaHeight = 740.0;

// A PDF with no page, which the painter cannot make.
bool WriteEmptyPdf(const QString& path)
{
    QByteArray out("%PDF-1.4\n");
    QList<qsizetype> offsets;
    offsets << out.size();
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << out.size();
    out += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = out.size();
    out += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return WriteFileWhole(path, out);
}

} // namespace

PdfPlacement PlacePdfPicture(int width, int height)
{
    PdfPlacement at;
    if (width <= 0 || height <= 0)
        return at;
    const double kx = width / kAreaWidth;
    const double ky = height / kAreaHeight;
    if (ky <= kx) {
        at.scale = 1.0 / kx;
        at.x = 40.0;
        // Centred on 490 while that keeps it in the area; a taller one keeps to the area's top.
        at.y = std::min(490.0 - height * at.scale / 2.0, 800.0 - height * at.scale);
    } else {
        at.scale = 1.0 / ky;
        at.x = 297.5 - width * at.scale / 2.0;
        at.y = 60.0;
    }
    return at;
}

QSize PdfPictureSize(int width, int height)
{
    const PdfPlacement at = PlacePdfPicture(width, height);
    const double k = at.scale * kPdfPixelsPerPoint;
    if (!(k > 0.0))
        return {};
    return QSize(std::max(1, int(std::lround(width * k))), std::max(1, int(std::lround(height * k))));
}

namespace {

// What a page's picture becomes in the file: JPEG (or, without a JPEG writer, deflated
// RGB), drawn and encoded on a worker.
struct EncodedPicture {
    QByteArray bytes;
    QSize size;
    bool jpeg = false;
};

// A picture with see-through parts as it shows on the white page.
QImage Opaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(0, 0, image);
    p.end();
    return white;
}

EncodedPicture Encode(const QImage& image)
{
    EncodedPicture out;
    if (image.isNull())
        return out;
    out.size = image.size();
    {
        QBuffer buffer(&out.bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kPdfJpegQuality);
        // Optimised Huffman tables take a second pass over the picture: four times the
        // encoding time for 3 % of the size.
        out.jpeg = writer.write(Opaque(image));
    }
    if (!out.jpeg) {
        const QImage rgb = Opaque(image).convertToFormat(QImage::Format_RGB888);
        QByteArray raw;
        raw.reserve(qsizetype(rgb.width()) * 3 * rgb.height());
        for (int y = 0; y < rgb.height(); ++y)
            raw.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
        // qCompress puts the length before the zlib stream PDF wants.
        out.bytes = qCompress(raw).mid(4);
    }
    return out;
}

// Writes PDF objects to a device, noting where each starts for the cross-reference table.
class PdfOut {
public:
    explicit PdfOut(QIODevice& out) : out_(out) {}

    bool Write(const QByteArray& bytes)
    {
        ok_ = ok_ && out_.write(bytes) == bytes.size();
        at_ += bytes.size();
        return ok_;
    }
    // Starts object `id` (numbered from 1 in the order they are written).
    void Begin(int id)
    {
        if (int(offsets_.size()) < id)
            offsets_.resize(size_t(id), 0);
        offsets_[size_t(id - 1)] = at_;
        Write(QByteArray::number(id) + " 0 obj\n");
    }
    void Object(int id, const QByteArray& body)
    {
        Begin(id);
        Write(body + "\nendobj\n");
    }
    void Stream(int id, const QByteArray& dictionary, const QByteArray& data)
    {
        Begin(id);
        Write("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
        Write(data);
        Write("\nendstream\nendobj\n");
    }
    bool Finish(int root, int info)
    {
        const qint64 xref = at_;
        QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(offsets_.size()) + 1) + "\n0000000000 65535 f \n";
        for (qint64 o : offsets_)
            table += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets_.size()) + 1) + " /Root " +
                 QByteArray::number(root) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
                 QByteArray::number(xref) + "\n%%EOF\n";
        return Write(table);
    }

private:
    QIODevice& out_;
    qint64 at_ = 0;
    std::vector<qint64> offsets_;
    bool ok_ = true;
};

QByteArray Number(double v)
{
    return QByteArray::number(v, 'f', 4);
}

// Pictures drawn and encoded on worker threads, a few pages ahead of the writer, which
// takes them in page order.
class PicturePipeline {
public:
    PicturePipeline(int count, const std::function<QImage(int)>& picture) : done_(size_t(count)), picture_(picture)
    {
        const int threads = std::max(1, QThread::idealThreadCount());
        ahead_ = 2 * threads;
        pool_.setMaxThreadCount(threads);
        for (int t = 0; t < threads; ++t)
            pool_.start([this] { Work(); });
    }
    ~PicturePipeline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        pool_.waitForDone();
    }

    // Page i's picture, once drawn; the pipeline forgets it.
    EncodedPicture Take(int i)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return done_[size_t(i)].has_value(); });
        EncodedPicture page = std::move(*done_[size_t(i)]);
        done_[size_t(i)].reset();
        taken_ = i + 1;
        lock.unlock();
        changed_.notify_all();
        return page;
    }

private:
    void Work()
    {
        for (;;) {
            int i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= int(done_.size()) || next_ < taken_ + ahead_; });
                if (stop_ || next_ >= int(done_.size()))
                    return;
                i = next_++;
            }
            EncodedPicture page = Encode(picture_ ? picture_(i) : QImage());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                done_[size_t(i)] = std::move(page);
            }
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<EncodedPicture>> done_;
    const std::function<QImage(int)>& picture_;
    int next_ = 0, taken_ = 0, ahead_ = 1;
    bool stop_ = false;
    QThreadPool pool_;
};

} // namespace

bool WritePdfPages(const QString& path, int count, const std::function<QImage(int)>& picture)
{
    if (count <= 0)
        return WriteEmptyPdf(path);
    // Into a file beside the target that replaces it only when whole: a full disk or an
    // end halfway leaves the PDF that was there.
    return WriteFileWhole(path, [&](QIODevice& device) {
        // Objects: 1 catalogue, 2 page tree, 3 font, 4 information, then per page its
        // page, its contents and its picture.
        auto pageId = [](int i) { return 5 + 3 * i; };
        PdfOut pdf(device);
        pdf.Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray kids;
        for (int i = 0; i < count; ++i)
            kids += QByteArray::number(pageId(i)) + " 0 R ";
        pdf.Object(2, "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(count) + " >>");
        // The header's font: one every reader has, with Arial's measures.
        pdf.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        pdf.Object(4, "<< /Creator (Inkora) /Producer (Inkora) /CreationDate (D:" +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
                          "Z) >>");
        PicturePipeline pictures(count, picture);
        for (int i = 0; i < count; ++i) {
            if (IsWorkCancelled())
                return false;
            const EncodedPicture image = pictures.Take(i);
            QByteArray contents;
            if (!image.bytes.isEmpty()) {
                const PdfPlacement at = PlacePdfPicture(image.size.width(), image.size.height());
                contents += "q " + Number(image.size.width() * at.scale) + " 0 0 " +
                            Number(image.size.height() * at.scale) + " " + Number(at.x) + " " + Number(at.y) +
                            " cm /Im0 Do Q\n";
            }
            // The header and its rule stay readable over a picture that reaches them.
            contents += "BT /F1 10 Tf 510 787 Td (Page:" + QByteArray::number(i + 1) + " / " +
                        QByteArray::number(count) + ") Tj ET\n1 w 40 782 m 555 782 l S\n";
            QByteArray resources = "/Font << /F1 3 0 R >>";
            if (!image.bytes.isEmpty())
                resources += " /XObject << /Im0 " + QByteArray::number(pageId(i) + 2) + " 0 R >>";
            pdf.Object(pageId(i), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(kPageWidth) + " " +
                                      Number(kPageHeight) + "] /Resources << " + resources + " >> /Contents " +
                                      QByteArray::number(pageId(i) + 1) + " 0 R >>");
            pdf.Stream(pageId(i) + 1, QByteArray(), contents);
            // An object number must not stay unused: a page without a picture gets an empty one.
            if (image.bytes.isEmpty())
                pdf.Object(pageId(i) + 2, "null");
            else
                pdf.Stream(pageId(i) + 2,
                           "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.size.width()) +
                               " /Height " + QByteArray::number(image.size.height()) +
                               " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter " +
                               (image.jpeg ? "/DCTDecode" : "/FlateDecode"),
                           image.bytes);
            if (!pdf.Write(QByteArray()))
                return false;
        }
        return pdf.Finish(1, 4);
    });
}
