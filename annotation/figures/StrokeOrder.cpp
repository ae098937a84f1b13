/*
 * A CStrokeOrder holds one character, the strokes StrokeSource() gives for it, a teaching order of
 * 1-based stroke numbers and the next label to print. SetCharacter refills the strokes and takes
 * the stroke count from them. HitStroke grows the order one clicked stroke at a time, and DrawUpTo
 * plays it back step by step. Save writes count, character, colour and order in the sequence Load
 * reads them, and Load fetches the strokes again rather than trusting the stored count.
 */
#include "StrokeOrder.h"

#include "DataStream.h"
#include "DrawingAdapter.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace {

// The character a new record starts with; the constructor passes it through SetCharacter like any
// other text.
const QString kDefaultCharacter = QString(QChar(0x6211));

void Paint(QPainter& p, const QPainterPath& path, const QColor& color)
{
    // The 2-pixel pen and a brush of the same colour make each closed outline show as one solid
    // shape.
    p.setPen(QPen(color, 2.0));
    p.setBrush(color);
    p.drawPath(path);
}

// Entries name strokes from 1, so that step k shows k strokes.
std::vector<int> NaturalOrder(int count)
{
    // A negative count gives an empty order; a count of 3 gives {1, 2, 3}.
    std::vector<int> order(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i + 1;
    return order;
}

// The natural order once written from 0, whose first entry names no stroke: read as meant.
bool IsNaturalFromZero(const std::vector<int>& order)
{
    // For example, {0, 1, 2} passes and {0, 2, 1} fails; an empty order fails, so Load leaves it
    // empty.
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != int(i))
            return false;
    return !order.empty();
}

} // namespace

CStrokeOrder::CStrokeOrder()
{
    SetCharacter(kDefaultCharacter);
}

std::unique_ptr<IStrokeOrder> CStrokeOrder::Clone() const
{
    return std::make_unique<CStrokeOrder>(*this);
}

void CStrokeOrder::SetCharacter(const QString& text)
{
    character_ = FirstCharacter(text);
    BuildGlyphPath();
    // Set after BuildGlyphPath because it counts the strokes just fetched; an empty character gets
    // whatever the source returns for it.
    strokeCount_ = int(strokes_.size());
}

void CStrokeOrder::BuildGlyphPath()
{
    strokes_ = StrokeSource().Strokes(character_);
}

QSize CStrokeOrder::GetSize() const
{
    QRectF bounds;
    for (const QPainterPath& s : strokes_)
        bounds = bounds.united(s.boundingRect());
    // With no strokes the united bounds stay empty and the size is 30 x 30; bounds 150.7 wide give
    // a width of 180.
    return {int(bounds.width() + 30), int(bounds.height() + 30)};
}

bool CStrokeOrder::ResetOrder()
{
    // Only the length is compared: an order of the right length with repeated entries is kept and
    // reported as true.
    if (int(order_.size()) == strokeCount_)
        return true;
    order_ = NaturalOrder(strokeCount_);
    return false;
}

void CStrokeOrder::Reset()
{
    order_.clear();
    strokes_.clear();
    nextLabel_ = 1;
    strokeCount_ = 0;
    // character_ already holds a single character, so this keeps it and fetches its strokes again.
    SetCharacter(character_);
}

const QPainterPath* CStrokeOrder::StrokeAt(int entry) const
{
    // Checked against both the count and the list, so an order entry from a stored record can
    // never index past the strokes.
    if (entry < 1 || entry > strokeCount_ || entry > int(strokes_.size()))
        return nullptr;
    return &strokes_[size_t(entry - 1)];
}

std::unique_ptr<QImage> CStrokeOrder::NewImage() const
{
    auto image = std::make_unique<QImage>(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    return image;
}

std::unique_ptr<QImage> CStrokeOrder::DrawAll() const
{
    auto image = NewImage();
    QPainter p(image.get());
    p.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath& s : strokes_)
        Paint(p, s, color_.toQColor());
    return image;
}

std::unique_ptr<QImage> CStrokeOrder::DrawUpTo(int k) const
{
    // No order picked yet: the strokes play as the glyph lists them.
    const std::vector<int>& order = order_.empty() ? NaturalOrder(strokeCount_) : order_;
    // k is a 0-based step: with order {3, 1, 2}, k = 1 draws strokes 3 and 1. Entries StrokeAt
    // rejects are skipped, not drawn.
    if (k >= strokeCount_ || k >= int(order.size()))
        return nullptr;
    auto image = NewImage();
    QPainter p(image.get());
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i <= k; ++i)
        if (const QPainterPath* s = StrokeAt(order[size_t(i)]))
            Paint(p, *s, color_.toQColor());
    return image;
}

int CStrokeOrder::HitStroke(std::unique_ptr<QImage>& out, int x, int y)
{
    // out is replaced on every call, so a miss still hands back a fresh transparent picture.
    out = NewImage();
    for (int i = 0; i < strokeCount_ && i < int(strokes_.size()); ++i) {
        // Strokes already in the order are passed over, so clicking the same spot picks the next
        // stroke beneath it in glyph order.
        if (std::find(order_.begin(), order_.end(), i + 1) != order_.end())
            continue;
        const QPainterPath& s = strokes_[size_t(i)];
        if (!s.contains(QPointF(x, y)))
            continue;
        order_.push_back(i + 1);
        QPainter p(out.get());
        p.setRenderHint(QPainter::Antialiasing);
        Paint(p, s, QColor(255, 0, 0));
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(Qt::black);
        // The label sits at the outline's last element; an empty outline puts it at the origin.
        const QPointF last = s.elementCount() > 0 ? QPointF(s.elementAt(s.elementCount() - 1)) : QPointF();
        drawing::DrawText(p, last, QString::number(nextLabel_));
        // The label counts clicks since the last Reset or Load, apart from the order's length.
        ++nextLabel_;
        return 1;
    }
    return 0;
}

void CStrokeOrder::Save(DataStream& ds) const
{
    ds.WriteDword(uint32_t(strokeCount_));
    ds.WriteString(character_);
    ds.WriteColor(color_);
    ds.WriteIntArray(order_);
}

bool CStrokeOrder::Load(DataStream& ds)
{
    uint32_t storedCount = 0;
    QString character;
    Color color;
    std::vector<int> order;
    ds.ReadDword(storedCount);
    ds.ReadString(character);
    ds.ReadColor(color);
    // The order's length is checked against the bytes that remain.
    ds.ReadIntArray(order);
    if (ds.Failed())
        return false;
    order_ = std::move(order);
    // Turns {0, 1, 2} into {1, 2, 3}; any other order is kept as read.
    if (IsNaturalFromZero(order_))
        for (int& entry : order_)
            ++entry;
    color_ = color;
    // Labels restart at 1 even when the loaded order is not empty.
    nextLabel_ = 1;
    // The strokes come from this machine's data, whatever count was stored.
    SetCharacter(character);
    return true;
}
