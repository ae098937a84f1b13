#include "PartiloPaint.h"

#include "DrawingAdapter.h"
#include "PathBuilder.h"
#include "ProgramFonts.h"

#include <QImage>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace partilo {

const QString kTimes = QStringLiteral("Times New Roman");
const QString kMarkFamily = QStringLiteral("仿宋_GB2312");

namespace {

constexpr double kPi = 3.14159265358979323846;

double crossOf(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double focusOf(const PathGradient& g)
{
    return std::clamp((g.focusX + g.focusY) / 2.0, 0.0, 1.0);
}

// Distance from the centre to the farthest crossing of the outline, per direction.
class OutlineReach {
public:
    static constexpr int kBins = 1440;

    OutlineReach(const QPainterPath& path, QPointF centre) : centre_(centre), reach_(kBins, 0.0)
    {
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            const int n = int(poly.size());
            for (int i = 0; i + 1 < n; ++i)
                addEdge(poly[i], poly[i + 1]);
            if (n > 2 && poly.first() != poly.last())
                addEdge(poly.last(), poly.first());
        }
    }

    double at(double angle) const
    {
        int bin = int(std::floor((angle + kPi) / (2 * kPi) * kBins));
        bin = std::clamp(bin, 0, kBins - 1);
        return reach_[size_t(bin)];
    }

private:
    static double binAngle(int bin) { return (bin + 0.5) * 2 * kPi / kBins - kPi; }

    void addEdge(QPointF a, QPointF b)
    {
        const QPointF ra = a - centre_;
        const QPointF rb = b - centre_;
        const double aa = std::atan2(ra.y(), ra.x());
        double span = std::atan2(rb.y(), rb.x()) - aa;
        // An edge seen from a point not on it spans less than half a turn.
        if (span > kPi)
            span -= 2 * kPi;
        if (span < -kPi)
            span += 2 * kPi;
        const double lo = std::min(aa, aa + span);
        const double hi = std::max(aa, aa + span);
        const int first = int(std::floor((lo + kPi) / (2 * kPi) * kBins)) - 1;
        const int last = int(std::ceil((hi + kPi) / (2 * kPi) * kBins)) + 1;
        const QPointF e = b - a;
        for (int k = first; k <= last; ++k) {
            const int bin = ((k % kBins) + kBins) % kBins;
            const double th = binAngle(bin);
            const QPointF u(std::cos(th), std::sin(th));
            const double den = crossOf(u, e);
            if (std::abs(den) < 1e-12)
                continue;
            const double t = crossOf(ra, e) / den;
            const double s = crossOf(ra, u) / den;
            if (t > 0 && s >= -1e-9 && s <= 1 + 1e-9)
                reach_[size_t(bin)] = std::max(reach_[size_t(bin)], t);
        }
    }

    QPointF centre_;
    std::vector<double> reach_;
};

} // namespace

QFont Font(const QString& family, int pixelSize, bool bold)
{
    InstallProgramFonts();
    QFont f(family);
    f.setPixelSize(std::max(1, pixelSize));
    f.setBold(bold);
    return f;
}

void FillRect(QPainter& p, const QRectF& r, Color c)
{
    p.fillRect(r, c.toQColor());
}

void FillEllipse(QPainter& p, const QRectF& r, Color c)
{
    QPainterPath e;
    e.addEllipse(r);
    p.fillPath(e, c.toQColor());
}

void DrawString(QPainter& p, const QString& text, const QFont& font, const QRectF& layout, Qt::Alignment align,
                Color c)
{
    p.save();
    p.setFont(font);
    p.setPen(c.toQColor());
    p.drawText(PathBuilder::TextOrigin(text, font, layout, align), text);
    p.restore();
}

Color GradientColourAt(const PathGradient& g, double s)
{
    const double f = focusOf(g);
    double t = f >= 1.0 ? 0.0 : (s - f) / (1.0 - f);
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    const Color a = g.centreColour;
    const Color b = g.surround;
    return Color(mix(a.GetA(), b.GetA()), mix(a.GetR(), b.GetR()), mix(a.GetG(), b.GetG()), mix(a.GetB(), b.GetB()));
}

namespace {

// The per-pixel texture of a gradient over a path; the panel and the window frame ask for
// the same ones again and again, so the last few are kept.
struct GradientTexture {
    std::vector<double> key;
    QRect area;
    QImage image;
};

std::vector<double> textureKey(const QPainterPath& path, const PathGradient& g)
{
    std::vector<double> key{g.centre.x(), g.centre.y(), double(g.centreColour.argb), g.focusX, g.focusY,
                            double(g.surround.argb), double(path.fillRule())};
    key.reserve(key.size() + size_t(path.elementCount()) * 3);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        key.push_back(double(e.type));
        key.push_back(e.x);
        key.push_back(e.y);
    }
    return key;
}

// Texels per unit of the path: one per unit, fewer where the painter shows the path smaller.
GradientTexture makeTexture(const QPainterPath& path, const PathGradient& g, const QRect& area, double kx, double ky)
{
    const OutlineReach reach(path, g.centre);
    QImage tex(std::max(1, int(std::ceil(area.width() * kx))), std::max(1, int(std::ceil(area.height() * ky))),
               QImage::Format_ARGB32);
    for (int y = 0; y < tex.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tex.scanLine(y));
        const double py = area.y() + (y + 0.5) / ky - g.centre.y();
        for (int x = 0; x < tex.width(); ++x) {
            const double px = area.x() + (x + 0.5) / kx - g.centre.x();
            const double r = reach.at(std::atan2(py, px));
            const double s = r > 0 ? std::hypot(px, py) / r : 1.0;
            line[x] = GradientColourAt(g, s).argb;
        }
    }
    return GradientTexture{{}, area, tex};
}

} // namespace

QSizeF GradientTexelScale(const QPainter& p, const QRect& area)
{
    // A path shown smaller than its units (a chart scaled down) needs fewer texels.
    const QTransform shown = p.combinedTransform();
    double kx = std::clamp(std::hypot(shown.m11(), shown.m12()), 1.0 / 64.0, 1.0);
    double ky = std::clamp(std::hypot(shown.m21(), shown.m22()), 1.0 / 64.0, 1.0);
    // Never many more texels than the device has pixels: under a view that nearly flattens
    // the path, the part that shows is a sliver whose bounds in the path's units are vast.
    if (const QPaintDevice* d = p.device(); d && d->width() > 0 && d->height() > 0) {
        const double ratio = std::max(1.0, d->devicePixelRatioF());
        const double budget = std::max(4096.0, 4.0 * d->width() * d->height() * ratio * ratio);
        const double texels = area.width() * kx * area.height() * ky;
        if (texels > budget) {
            const double f = std::sqrt(budget / texels);
            kx *= f;
            ky *= f;
        }
    }
    return {kx, ky};
}

void FillPathGradient(QPainter& p, const QPainterPath& path, const PathGradient& g)
{
    // A view that flattens the path leaves it no area to fill.
    if (!p.combinedTransform().isInvertible())
        return;
    QRect area = path.boundingRect().toAlignedRect();
    if (area.isEmpty() || qint64(area.width()) * area.height() > 4096 * 4096)
        return;
    // The texture covers only what shows: a stored chart may be far larger than the page.
    if (const std::optional<QRectF> shown = drawing::VisibleArea(p))
        area &= (QRectF(area) & shown->adjusted(-2, -2, 2, 2)).toAlignedRect();
    if (area.isEmpty())
        return;
    static std::vector<GradientTexture> cache;   // UI thread only
    std::vector<double> key = textureKey(path, g);
    const QSizeF scale = GradientTexelScale(p, area);
    const double kx = scale.width(), ky = scale.height();
    key.insert(key.end(), {double(area.x()), double(area.y()), double(area.width()), double(area.height()), kx, ky});
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const GradientTexture& t) { return t.key == key; });
    if (hit == cache.end()) {
        // A page of charts holds many more gradients than a wheel's spin step: keep them while
        // they stay small together (32 textures, 8 M pixels).
        constexpr qint64 kMaxPixels = 8 * 1024 * 1024;
        const auto pixels = [](const GradientTexture& t) { return qint64(t.area.width()) * t.area.height(); };
        qint64 total = qint64(area.width()) * area.height();
        for (const GradientTexture& t : cache)
            total += pixels(t);
        while (!cache.empty() && (cache.size() >= 32 || total > kMaxPixels)) {
            total -= pixels(cache.front());
            cache.erase(cache.begin());
        }
        cache.push_back(makeTexture(path, g, area, kx, ky));
        cache.back().key = std::move(key);
        hit = cache.end() - 1;
    }
    QBrush brush(hit->image);
    brush.setTransform(QTransform::fromScale(1.0 / kx, 1.0 / ky) * QTransform::fromTranslate(hit->area.x(), hit->area.y()));
    p.fillPath(path, brush);
}

void FillPathGradientCircle(QPainter& p, const QPainterPath& path, const PathGradient& g, QPointF circleCentre,
                            double radius)
{
    if (!(radius > 0))
        return;
    QRadialGradient rg(circleCentre, radius, g.centre);
    const double f = focusOf(g);
    rg.setColorAt(0.0, g.centreColour.toQColor());
    if (f > 0.0)
        rg.setColorAt(f, g.centreColour.toQColor());
    rg.setColorAt(1.0, g.surround.toQColor());
    p.fillPath(path, QBrush(rg));
}

} // namespace partilo
