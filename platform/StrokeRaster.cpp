#include "StrokeRaster.h"
#include "StrokeRasterParts.h"

#include "BaseHelpers.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drawing {

using namespace raster;

namespace {

// Pixels of one pass: larger strokes are drawn in runs of rows. A pass's cover and picture
// stay in the processor's cache while it is made, handed on and cleared. A stroke of so many
// corners that its passes would look at more than kMaxPassLooks of them in all takes larger
// passes, of up to kMaxPassPixels.
constexpr int64_t kMaxTilePixels = int64_t(1) << 17;
constexpr int64_t kMaxPassPixels = int64_t(1) << 22;
constexpr int64_t kMaxPassLooks = int64_t(1) << 22;
// A long stroke crossing the page touches a small part of its bounding box: its picture is
// made and cleared only in the runs of kSpan columns of each row that it touches, and handed
// on only in the tiles of kBlock pixels square that it touches.
constexpr int kSpan = 16;
constexpr int kBlock = 64;
constexpr int kSpansPerBlock = kBlock / kSpan;

uint8_t ToByte(double c)
{
    return c >= 1.0 ? uint8_t(255) : c <= 0.0 ? uint8_t(0) : uint8_t(c * 255.0 + 0.5);
}

double Dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The outer corner where two pieces meet, as Qt's stroker makes it for a join other than
// round: an SVG miter keeps its point while the tip lies within `miterLimit` half-widths of
// the corner and is cut straight (a bevel) past that; a bevel join is a miter of limit zero.
struct OuterCorner {
    // Unit directions of the pieces in and out, and their unit normals on the outer side.
    QPointF in, out, n1, n2;
    // The tip's offset from the corner, where the miter holds.
    QPointF tip;
    bool miter = false;

    // False where the pieces go on straight: there is no outer corner.
    bool Make(QPointF dirIn, QPointF dirOut, double halfWidth, double miterLimit)
    {
        in = dirIn / Length(dirIn.x(), dirIn.y());
        out = dirOut / Length(dirOut.x(), dirOut.y());
        const double cross = in.x() * out.y() - in.y() * out.x();
        const double cosine = Dot(in, out);
        if (cross == 0.0 && cosine > 0.0)
            return false;
        const double side = cross > 0.0 ? -1.0 : 1.0;
        n1 = QPointF(-in.y(), in.x()) * side;
        n2 = QPointF(-out.y(), out.x()) * side;
        // The offset edges meet sqrt(2 / (1 + cos)) half-widths from the corner; pieces that
        // turn right back have no meeting point and are bevelled, as in Qt.
        const double opening = 1.0 + cosine;
        miter = opening > 0.0 && opening * miterLimit * miterLimit >= 2.0;
        if (miter)
            tip = (n1 + n2) * (halfWidth / opening);
        return true;
    }
};

// Cover of the pixels of one pass (`width` x `rows` from left, top) by the strokes: each
// pixel takes the largest cover of the parts of the stroke near it (the pieces, and the
// joins and caps at their ends), so joins and crossings are not inked twice. A pixel's
// value follows from the stroke alone, whatever pass or band it falls in.
class Coverer {
public:
    // `touched` gets, per row, the runs of kSpan columns written (`spans` a row). Joins are
    // round, or (`miterJoins`) mitered up to `miterLimit` and bevelled past it.
    Coverer(double halfWidth, bool roundCaps, bool miterJoins, double miterLimit, int left, int top, int width,
            int rows, uint8_t* cover, uint8_t* touched, int spans)
        : halfWidth_(halfWidth), reach_(halfWidth + 0.5), roundCaps_(roundCaps), miterJoins_(miterJoins),
          miterLimit_(miterLimit), left_(left), top_(top), width_(width), rows_(rows), cover_(cover),
          touched_(touched), spans_(spans)
    {
        std::fill(touched, touched + size_t(rows) * size_t(spans), uint8_t(0));
    }

    // `sharp` tells, per corner, whether the pen's join applies there; the points of a
    // flattened curve join round.
    void Stroke(const QPointF* p, const uint8_t* sharp, size_t n, bool closed)
    {
        if (n < 2)
            return;
        for (size_t i = 0; i + 1 < n; ++i) {
            const bool capStart = !closed && i == 0, capEnd = !closed && i + 2 == n;
            Piece(p[i], p[i + 1], capStart && !roundCaps_, capEnd && !roundCaps_);
        }
        // Only the signs of the products with these directions count: no need to scale them.
        const QPointF first = p[1] - p[0], last = p[n - 1] - p[n - 2];
        for (size_t i = 1; i + 1 < n; ++i)
            Join(p[i], p[i] - p[i - 1], p[i + 1] - p[i], sharp[i] != 0);
        if (closed)
            Join(p[0], last, first, sharp[0] != 0);
        else if (roundCaps_) {
            Wedge(p[0], -first, first);
            Wedge(p[n - 1], last, -last);
        }
    }

private:
    void Join(QPointF at, QPointF in, QPointF out, bool sharp)
    {
        if (miterJoins_ && sharp)
            Corner(at, in, out);
        else
            Wedge(at, in, out);
    }

    // The rows and columns within `margin` of the box, clipped to the pass, noted as touched;
    // false if none.
    bool Box(double l, double t, double r, double b, double margin, int& x0, int& x1, int& y0, int& y1) const
    {
        if (!Bounds(l, t, r, b, margin, x0, x1, y0, y1))
            return false;
        for (int y = y0; y < y1; ++y)
            Mark(y, x0, x1);
        return true;
    }

    // The same without noting them.
    bool Bounds(double l, double t, double r, double b, double margin, int& x0, int& x1, int& y0, int& y1) const
    {
        x0 = std::max(left_, int(std::floor(l - margin)));
        x1 = std::min(left_ + width_, int(std::ceil(r + margin)) + 1);
        y0 = std::max(top_, int(std::floor(t - margin)));
        y1 = std::min(top_ + rows_, int(std::ceil(b + margin)) + 1);
        return x0 < x1 && y0 < y1;
    }

    // Notes columns [x0, x1) of row y as touched.
    void Mark(int y, int x0, int x1) const
    {
        uint8_t* row = touched_ + size_t(y - top_) * size_t(spans_);
        std::fill(row + (x0 - left_) / kSpan, row + (x1 - 1 - left_) / kSpan + 1, uint8_t(1));
    }

    uint8_t* Row(int y) const { return cover_ + size_t(y - top_) * size_t(width_) - left_; }

    // A straight piece between its ends; a flat cap fades over the half pixel past its end.
    void Piece(QPointF a, QPointF b, bool flatStart, bool flatEnd)
    {
        int x0, x1, y0, y1;
        if (!Bounds(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()),
                    reach_, x0, x1, y0, y1))
            return;
        const double len = Length(b.x() - a.x(), b.y() - a.y());
        const QPointF d = (b - a) / len;
        // Neighbouring pieces meet without a gap however the sums round.
        constexpr double kSeam = 1e-7;
        const double lo = flatStart ? -0.5 : -kSeam, hi = flatEnd ? len + 0.5 : len + kSeam;
        // Per row, only the columns where the piece can reach: where the pixel's centre lies
        // within reach across the piece and within [lo, hi] along it. Even a short piece of a
        // flattened curve touches about half its box.
        const Slab across(d.y(), -d.x(), -reach_, reach_), along(d.x(), d.y(), lo, hi);
        const double left = x0 - 0.5 - a.x(), right = x1 + 0.5 - a.x();
        for (int y = y0; y < y1; ++y) {
            const double py = y + 0.5 - a.y();
            double from = left, to = right;
            across.Narrow(py, from, to);
            along.Narrow(py, from, to);
            int xa, xb;
            if (!Columns(from + a.x(), to + a.x(), x0, x1, xa, xb))
                continue;
            Cover(Row(y), xa, xb, a, d, py, len, lo, hi, flatStart, flatEnd);
            Mark(y, xa, xb);
        }
    }

    // The p of a row where k * p + m * py lies within [low, high]: a bound the pixels in it
    // are still tested against one by one. A k near zero bounds nothing.
    struct Slab {
        Slab(double k, double m, double low, double high)
        {
            if (!(std::abs(k) >= 1e-9))
                return;
            // p = (bound - m * py) / k
            const double inverse = 1.0 / k;
            fromAt = (k > 0.0 ? low : high) * inverse;
            toAt = (k > 0.0 ? high : low) * inverse;
            perRow = -m * inverse;
        }
        void Narrow(double py, double& from, double& to) const
        {
            from = std::max(from, fromAt + py * perRow);
            to = std::min(to, toAt + py * perRow);
        }
        double fromAt = -1e300, toAt = 1e300, perRow = 0.0;
    };

    // Where k * p + c is above zero (`above`) or below it, for the p of a row: narrows [from,
    // to] to it; false where no p is. Only a bound, as Slab.
    struct Side {
        Side(double k, bool above) : k(k), above(above), inverse(std::abs(k) >= 1e-9 ? -1.0 / k : 0.0) {}
        bool Narrow(double c, double& from, double& to) const
        {
            if (k == 0.0)
                return above ? c > 0.0 : c < 0.0;
            if (inverse == 0.0)
                return true;
            const double root = c * inverse;
            if ((k > 0.0) == above)
                from = std::max(from, root);
            else
                to = std::min(to, root);
            return true;
        }
        double k;
        bool above;
        double inverse;
    };

    // The columns [xa, xb) of pixels whose centres (x + 0.5) may lie in [from, to], with a
    // pixel to spare each side, within [x0, x1); false if none. The callers start `from` and
    // `to` within the reach of the box and only narrow them: where from <= to, both are near it.
    bool Columns(double from, double to, int x0, int x1, int& xa, int& xb) const
    {
        if (!(from <= to))
            return false;
        // Truncation toward zero is a pixel off floor or ceiling at most: one pixel more each side.
        xa = std::max(x0, int(from - 0.5) - 2);
        xb = std::min(x1, int(to - 0.5) + 3);
        if (xa >= xb)
            return false;
        // Whole groups of four for the loops of four pixels. Pixels past the piece's reach get
        // no cover from it, as they would from a pixel-by-pixel look at the whole box.
        const int whole = (xb - xa + kGroup - 1) / kGroup * kGroup;
        if (xa + whole <= left_ + width_) {
            xb = xa + whole;
        } else {
            xb = left_ + width_;
            xa = std::max(left_, xb - whole);
        }
        return true;
    }

    static constexpr int kGroup = 4;

    // Columns [xa, xb) of one row of a piece from `a` along unit `d`, `py` below `a`.
    void Cover(uint8_t* row, int xa, int xb, QPointF a, QPointF d, double py, double len, double lo, double hi,
               bool flatStart, bool flatEnd) const
    {
        int x = xa;
#if defined(__SSE2__)
        // Four pixels at a time with the same sums as the pixel-by-pixel loop below, in the
        // same order: the same covers to the bit. A pixel off the piece or out of reach gets
        // zero, which never raises the cover it has.
        const __m128d half = _mm_set1_pd(0.5), dx = _mm_set1_pd(d.x()), dy = _mm_set1_pd(d.y());
        const __m128d pyDx = _mm_set1_pd(py * d.x()), pyDy = _mm_set1_pd(py * d.y());
        const __m128d reach = _mm_set1_pd(reach_), low = _mm_set1_pd(lo), high = _mm_set1_pd(hi);
        const __m128d length = _mm_set1_pd(len), zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
        const __m128d full = _mm_set1_pd(255.0), sign = _mm_set1_pd(-0.0), step = _mm_set1_pd(2.0);
        const __m128d ax = _mm_set1_pd(a.x());
        __m128d xs = _mm_set_pd(double(x + 1), double(x));
        // The next two columns.
        auto two = [&]() {
            const __m128d p = _mm_sub_pd(_mm_add_pd(xs, half), ax);
            const __m128d on = _mm_add_pd(_mm_mul_pd(p, dx), pyDy);
            const __m128d off = _mm_andnot_pd(sign, _mm_sub_pd(_mm_mul_pd(p, dy), pyDx));
            __m128d c = _mm_sub_pd(reach, off);
            if (flatStart)
                c = _mm_min_pd(c, _mm_add_pd(on, half));
            if (flatEnd)
                c = _mm_min_pd(c, _mm_add_pd(_mm_sub_pd(length, on), half));
            c = _mm_and_pd(c, _mm_and_pd(_mm_cmpge_pd(on, low), _mm_cmple_pd(on, high)));
            c = _mm_min_pd(_mm_max_pd(c, zero), one);
            xs = _mm_add_pd(xs, step);
            return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(c, full), half));
        };
        for (; x + kGroup <= xb; x += kGroup) {
            const __m128i first = two();
            const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(first, two()), _mm_setzero_si128());
            MaxInto(row + x, _mm_packus_epi16(words, words));
        }
#endif
        for (; x < xb; ++x) {
            const double px = x + 0.5 - a.x();
            const double along = px * d.x() + py * d.y();
            if (along < lo || along > hi)
                continue;
            const double across = std::abs(px * d.y() - py * d.x());
            double c = reach_ - across;
            if (c <= 0.0)
                continue;
            if (flatStart)
                c = std::min(c, along + 0.5);
            if (flatEnd)
                c = std::min(c, len - along + 0.5);
            const uint8_t v = ToByte(c);
            if (v > row[x])
                row[x] = v;
        }
    }

#if defined(__SSE2__)
    // The larger of four covers at `at` and the four lowest bytes of `bytes`.
    static void MaxInto(uint8_t* at, __m128i bytes)
    {
        int32_t had;
        std::memcpy(&had, at, sizeof had);
        const int32_t now = _mm_cvtsi128_si32(_mm_max_epu8(bytes, _mm_cvtsi32_si128(had)));
        std::memcpy(at, &now, sizeof now);
    }
#endif

    // The round part at a corner: the disc beyond the end of the piece coming in (`in`) and
    // before the start of the piece going out (`out`), where neither piece reaches.
    void Wedge(QPointF at, QPointF in, QPointF out)
    {
        int x0, x1, y0, y1;
        if (!Bounds(at.x(), at.y(), at.x(), at.y(), reach_, x0, x1, y0, y1))
            return;
        // Per row, the columns in reach that lie beyond the one piece and before the other: at
        // the gentle turns of a flattened curve a sliver of the box.
        const Side beyond(in.x(), true), before(out.x(), false);
        for (int y = y0; y < y1; ++y) {
            const double vy = y + 0.5 - at.y();
            const double room = reach_ * reach_ - vy * vy;
            if (room <= 0.0)
                continue;
            double from = -std::sqrt(room), to = -from;
            // Dot(v, in) > 0 and Dot(v, out) < 0.
            if (!beyond.Narrow(vy * in.y(), from, to) || !before.Narrow(vy * out.y(), from, to))
                continue;
            int xa, xb;
            if (!Columns(from + at.x(), to + at.x(), x0, x1, xa, xb))
                continue;
            uint8_t* row = Row(y);
            int x = xa;
#if defined(__SSE2__)
            // As the loop below, four pixels at a time: the same sums in the same order.
            const __m128d half = _mm_set1_pd(0.5), ax = _mm_set1_pd(at.x()), v2 = _mm_set1_pd(vy);
            const __m128d inX = _mm_set1_pd(in.x()), inY = _mm_set1_pd(vy * in.y());
            const __m128d outX = _mm_set1_pd(out.x()), outY = _mm_set1_pd(vy * out.y());
            const __m128d reach = _mm_set1_pd(reach_), zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
            const __m128d full = _mm_set1_pd(255.0), vy2 = _mm_mul_pd(v2, v2);
            auto two = [&](int from) {
                const __m128d vx = _mm_sub_pd(_mm_add_pd(_mm_set_pd(double(from + 1), double(from)), half), ax);
                const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(_mm_add_pd(_mm_mul_pd(vx, inX), inY), zero),
                                                  _mm_cmplt_pd(_mm_add_pd(_mm_mul_pd(vx, outX), outY), zero));
                __m128d c = _mm_sub_pd(reach, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(vx, vx), vy2)));
                c = _mm_min_pd(_mm_max_pd(_mm_and_pd(c, inside), zero), one);
                return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(c, full), half));
            };
            for (; x + kGroup <= xb; x += kGroup) {
                const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(two(x), two(x + 2)), _mm_setzero_si128());
                MaxInto(row + x, _mm_packus_epi16(words, words));
            }
#endif
            for (; x < xb; ++x) {
                const QPointF v(x + 0.5 - at.x(), vy);
                if (!(Dot(v, in) > 0.0 && Dot(v, out) < 0.0))
                    continue;
                const uint8_t c = ToByte(reach_ - Length(v.x(), v.y()));
                if (c > row[x])
                    row[x] = c;
            }
            Mark(y, xa, xb);
        }
    }

    // The outer corner of a mitered or bevelled join: beyond the end of the piece coming in
    // and before the start of the piece going out, inside both pieces' outer edges and, for a
    // bevel, inside the straight cut between their ends. A miter's point narrows to less than
    // a pixel: the cover of two edges crossing there is about the product of theirs, of two
    // edges meeting almost straight about the smaller.
    void Corner(QPointF at, QPointF in, QPointF out)
    {
        // Most corners of a long stroke are far from the pass: no need to work out their shape.
        const double farthest = halfWidth_ * std::max(miterLimit_, 1.0) + 2.0;
        if (at.y() + farthest < top_ || at.y() - farthest > top_ + rows_)
            return;
        OuterCorner c;
        if (!c.Make(in, out, halfWidth_, miterLimit_))
            return;
        const QPointF a = at + c.n1 * halfWidth_, b = at + c.n2 * halfWidth_;
        double l = std::min({at.x(), a.x(), b.x()}), r = std::max({at.x(), a.x(), b.x()});
        double t = std::min({at.y(), a.y(), b.y()}), bottom = std::max({at.y(), a.y(), b.y()});
        if (c.miter) {
            l = std::min(l, at.x() + c.tip.x());
            r = std::max(r, at.x() + c.tip.x());
            t = std::min(t, at.y() + c.tip.y());
            bottom = std::max(bottom, at.y() + c.tip.y());
        }
        int x0, x1, y0, y1;
        if (!Box(l, t, r, bottom, 1.0, x0, x1, y0, y1))
            return;
        const double straight = std::max(0.0, Dot(c.in, c.out));
        QPointF cut = c.n1 + c.n2;
        double cutAt = 0.0;
        const double cutLength = Length(cut.x(), cut.y());
        if (cutLength > 1e-9) {
            cut /= cutLength;
            cutAt = halfWidth_ * Dot(c.n1, cut);
        } else {
            cut = c.in;
        }
        for (int y = y0; y < y1; ++y) {
            const double vy = y + 0.5 - at.y();
            uint8_t* row = Row(y);
            for (int x = x0; x < x1; ++x) {
                const QPointF v(x + 0.5 - at.x(), vy);
                if (!(Dot(v, c.in) > 0.0 && Dot(v, c.out) < 0.0))
                    continue;
                const double e1 = std::clamp(reach_ - Dot(v, c.n1), 0.0, 1.0);
                const double e2 = std::clamp(reach_ - Dot(v, c.n2), 0.0, 1.0);
                double cover;
                if (c.miter)
                    cover = (1.0 - straight) * e1 * e2 + straight * std::min(e1, e2);
                else
                    cover = std::min({e1, e2, cutAt + 0.5 - Dot(v, cut)});
                const uint8_t value = ToByte(cover);
                if (value > row[x])
                    row[x] = value;
            }
        }
    }

    double halfWidth_;
    double reach_;
    bool roundCaps_;
    bool miterJoins_;
    double miterLimit_;
    int left_, top_, width_, rows_;
    uint8_t* cover_;
    uint8_t* touched_;
    int spans_;
};

// Calls `f` with the index of each of the `count` marks that is set, eight marks at a look.
template <class F>
void ForEachTouched(const uint8_t* marks, int count, F&& f)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, marks + i, sizeof eight);
        if (eight == 0)
            continue;
        for (int k = i; k < i + 8; ++k)
            if (marks[k])
                f(k);
    }
    for (; i < count; ++i)
        if (marks[i])
            f(i);
}

} // namespace

bool FillSolidStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width,
                     Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit)
{
    if ((cap != Qt::FlatCap && cap != Qt::RoundCap) ||
        (join != Qt::RoundJoin && join != Qt::SvgMiterJoin && join != Qt::BevelJoin))
        return false;
    const bool roundCaps = cap == Qt::RoundCap;
    const bool miterJoins = join != Qt::RoundJoin;
    if (join == Qt::BevelJoin)
        miterLimit = 0.0;
    // Past this a miter's tip reaches further than the page: no pen asks for one.
    if (!(miterLimit >= 0.0 && miterLimit <= kMaxMiterLimit))
        return false;
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devicePixelRatio() != 1.0 ||
        !painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !color.isValid())
        return false;
    const QTransform toDevice = painter.combinedTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() || !(toDevice.m11() > 0.0))
        return false;
    double w = width * toDevice.m11();
    if (!(w > 0.0 && std::isfinite(w)))
        return false;
    Scratch& scratch = ThreadScratch();
    scratch.last = StrokeCost();
    const QRectF deviceRect(0, 0, device->width(), device->height());
    const double tips = miterJoins ? std::max(w, kThinMinWidth) / 2.0 * std::max(miterLimit, 1.0) : 0.0;
    const bool shared = scratch.sharedDevice == device;
    const double before = shared ? scratch.sharedWork : 0.0;
    Flattened f = FlattenStroke(path, toDevice, deviceRect, std::max(w, kThinMinWidth) / 2.0 + 0.5, tips, before);
    if (!f.ok)
        return false;
    Box& rest = f.rest;
    const std::vector<QPointF>& corners = scratch.corners;
    // Pens this does not draw well go to QPainter while their strokes cost it little.
    const bool ownPen = w >= scratch.minWidth && w <= kMaxWidth;
    if (!ownPen && !f.cut && CheapForQPainter(corners.size(), w))
        return false;
    // Thinner ones keep their ink: the pen's share of a pixel-wide line.
    QColor ink = color;
    if (w < kThinMinWidth) {
        if (w < 1.0)
            ink.setAlphaF(float(ink.alphaF() * w));
        w = kThinMinWidth;
    }
    double work = f.work;

    const double reach = w / 2.0 + 0.5;
    double l = kMaxCoord, r = -kMaxCoord, t = kMaxCoord, b = -kMaxCoord;
    for (QPointF p : corners) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    if (!rest.Empty()) {
        l = std::min(l, rest.l);
        r = std::max(r, rest.r);
        t = std::min(t, rest.t);
        b = std::max(b, rest.b);
    }
    if (l > r)
        return true;
    l -= reach;
    r += reach;
    t -= reach;
    b += reach;
    if (miterJoins && miterLimit > 1.0) {
        // Miter tips stick out past the pen's reach, by up to the limit's half-widths each.
        const double deviceArea = deviceRect.width() * deviceRect.height();
        for (size_t s = 0; s < scratch.subpaths.size() && !f.cut; ++s) {
            const Subpath& line = scratch.subpaths[s];
            const size_t n = line.end - line.begin;
            for (size_t k = line.closed ? 0 : 1; n > 2 && k + 1 < n; ++k) {
                const size_t i = line.begin + k;
                if (!scratch.sharp[i])
                    continue;
                const QPointF before = k == 0 ? corners[line.end - 2] : corners[i - 1];
                OuterCorner c;
                if (!c.Make(corners[i] - before, corners[i + 1] - corners[i], w / 2.0, miterLimit) || !c.miter)
                    continue;
                const QPointF tip = corners[i] + c.tip;
                const double extent = Length(c.tip.x(), c.tip.y()) + 1.5;
                work += std::min(4.0 * extent * extent, deviceArea);
                if (work > kMaxWork) {
                    // The rest of the stroke from this corner on is left out.
                    for (size_t j = i; j < corners.size(); ++j)
                        rest.Add(corners[j]);
                    scratch.subpaths[s].end = i + 1;
                    scratch.subpaths.resize(s + 1);
                    scratch.subpaths[s].closed = false;
                    scratch.corners.resize(i + 1);
                    scratch.sharp.resize(i + 1);
                    f.cut = true;
                    break;
                }
                l = std::min(l, tip.x() - 1.5);
                r = std::max(r, tip.x() + 1.5);
                t = std::min(t, tip.y() - 1.5);
                b = std::max(b, tip.y() + 1.5);
            }
        }
    }
    scratch.last.corners = corners.size();
    scratch.last.work = work;
    scratch.last.cut = f.cut;
    scratch.lookedAt += work - before;
    if (shared) {
        // The hatch goes on once, over all that the strokes sharing the budget left out.
        scratch.sharedWork = work;
        if (!rest.Empty()) {
            scratch.sharedRest.Add(QPointF(rest.l - reach, rest.t - reach));
            scratch.sharedRest.Add(QPointF(rest.r + reach, rest.b + reach));
            scratch.sharedInk = ink;
            rest = Box();
        }
    }
    if (ink.alpha() == 0)
        return true;
    QRect area(QPoint(int(std::floor(l)), int(std::floor(t))), QPoint(int(std::ceil(r)), int(std::ceil(b))));
    area &= QRect(0, 0, device->width(), device->height());
    if (scratch.keepTop > INT_MIN || scratch.keepBottom < INT_MAX)
        area &= QRect(QPoint(area.left(), std::max(scratch.keepTop, area.top())),
                      QPoint(area.right(), std::min(scratch.keepBottom - 1, area.bottom())));

    if (painter.hasClipping()) {
        QRect clip;
        if (toDevice.isIdentity()) {
            clip = painter.clipBoundingRect().toAlignedRect();
        } else {
            // In device pixels exactly, as the engine holds it.
            painter.save();
            painter.resetTransform();
            clip = painter.clipBoundingRect().toAlignedRect();
            painter.restore();
        }
        area &= clip;
    }
    if (area.isEmpty())
        return true;

    const std::array<uint32_t, 256>& shade = scratch.Shades(qPremultiply(ink.rgba()));

    const int spans = (area.width() + kSpan - 1) / kSpan;
    const int blocks = (area.width() + kBlock - 1) / kBlock;
    // Whole tiles a pass, so that tiles never straddle two passes.
    // Each pass looks at every corner.
    const int64_t cachedRows = kMaxTilePixels / area.width();
    const int64_t fewerRows = int64_t(area.height()) * int64_t(corners.size()) / kMaxPassLooks;
    const int64_t largestRows = std::max<int64_t>(kMaxPassPixels / area.width(), kBlock);
    const int tileRows = int(std::clamp<int64_t>(std::min(std::max(cachedRows, fewerRows), largestRows) / kBlock * kBlock,
                                                 kBlock, std::max(area.height(), kBlock)));
    const bool moved = !toDevice.isIdentity();
    if (moved) {
        painter.save();
        painter.resetTransform();
    }
    // Without smooth scaling, QPainter blends an image at a whole-pixel offset on this thread
    // with its vector loops; with it, it splits even a small image over its own pool of threads
    // and wakes them at every image.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (smooth)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int top = area.top(); top <= area.bottom(); top += tileRows) {
        const int rows = std::min(tileRows, area.bottom() + 1 - top);
        const int tileRowCount = (rows + kBlock - 1) / kBlock;
        const size_t count = size_t(area.width()) * size_t(rows);
        if (scratch.cover.size() < count)
            scratch.cover.resize(count);
        if (scratch.touched.size() < size_t(rows) * size_t(spans))
            scratch.touched.resize(size_t(rows) * size_t(spans));
        scratch.tiles.assign(size_t(tileRowCount) * size_t(blocks), uint8_t(0));
        Coverer coverer(w / 2.0, roundCaps, miterJoins, miterLimit, area.left(), top, area.width(), rows,
                        scratch.cover.data(), scratch.touched.data(), spans);
        for (const Subpath& line : scratch.subpaths)
            coverer.Stroke(corners.data() + line.begin, scratch.sharp.data() + line.begin, line.end - line.begin,
                           line.closed);
        // The stroke goes on as an image: QPainter's blending of it beats any done here pixel
        // by pixel, and keeps the clip. Only the runs touched are written, and cleared again
        // once drawn.
        if (scratch.pixels.size() < count)
            scratch.pixels.resize(count);
        auto spanEnd = [&](int b) { return std::min(area.width(), (b + 1) * kSpan); };
        auto blockEnd = [&](int b) { return std::min(area.width(), (b + 1) * kBlock); };
        for (int y = 0; y < rows; ++y) {
            uint8_t* cover = scratch.cover.data() + size_t(y) * size_t(area.width());
            uint32_t* line = scratch.pixels.data() + size_t(y) * size_t(area.width());
            const uint8_t* touched = scratch.touched.data() + size_t(y) * size_t(spans);
            ForEachTouched(touched, spans, [&](int b) {
                scratch.tiles[size_t(y / kBlock) * size_t(blocks) + size_t(b / kSpansPerBlock)] = 1;
                const int from = b * kSpan, to = spanEnd(b);
                // Most of a touched run is still blank: eight blank covers are skipped at once.
                int x = from;
                for (; x + 8 <= to; x += 8) {
                    uint64_t eight;
                    std::memcpy(&eight, cover + x, sizeof eight);
                    if (eight == 0)
                        continue;
                    for (int k = x; k < x + 8; ++k)
                        line[k] = shade[cover[k]];
                }
                for (; x < to; ++x)
                    line[x] = shade[cover[x]];
                std::fill(cover + from, cover + to, uint8_t(0));
            });
        }
        // Side by side touched tiles go on as one image.
        for (int ty = 0; ty < tileRowCount; ++ty) {
            const uint8_t* tiles = scratch.tiles.data() + size_t(ty) * size_t(blocks);
            const int y0 = ty * kBlock, height = std::min(rows - y0, kBlock);
            for (int b = 0; b < blocks;) {
                if (!tiles[b]) {
                    ++b;
                    continue;
                }
                int e = b + 1;
                while (e < blocks && tiles[e])
                    ++e;
                const int x0 = b * kBlock;
                const QImage part(
                    reinterpret_cast<const uchar*>(scratch.pixels.data() + size_t(y0) * size_t(area.width()) + x0),
                    blockEnd(e - 1) - x0, height, area.width() * 4, QImage::Format_ARGB32_Premultiplied);
                painter.drawImage(QPoint(area.left() + x0, top + y0), part);
                b = e;
            }
        }
        for (int y = 0; y < rows; ++y) {
            uint32_t* line = scratch.pixels.data() + size_t(y) * size_t(area.width());
            const uint8_t* touched = scratch.touched.data() + size_t(y) * size_t(spans);
            ForEachTouched(touched, spans, [&](int b) { std::fill(line + b * kSpan, line + spanEnd(b), 0u); });
        }
    }
    if (!rest.Empty()) {
        // What is past the budget shows as a hatch over where it runs, not as nothing.
        const QRect hatch = rest.Pixels(reach) & area;
        if (!hatch.isEmpty())
            painter.fillRect(hatch, QBrush(ink, Qt::BDiagPattern));
    }
    if (smooth)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (moved)
        painter.restore();
    return true;
}

bool FillRoundJoinStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width, bool roundCaps)
{
    return FillSolidStroke(painter, path, color, width, roundCaps ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin, 0.0);
}

} // namespace drawing
