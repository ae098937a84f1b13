#include "StrokeRaster.h"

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
namespace {

// Below one and a half pixels the distance ramp is visibly darker than the true cover (Qt
// draws pens up to a pixel wide on a fast path of its own); past the widest, the work per
// piece grows with the square of the width.
constexpr double kMinWidth = 1.5;
// ThinPens: anything wider than Qt's own thin lines.
const double kThinMinWidth = std::nextafter(1.0, 2.0);
constexpr double kMaxWidth = 64.0;
// How far a flattened curve may stray from the true one, in device pixels.
constexpr double kFlatness = 0.2;
constexpr double kMaxPiece = 16.0;
// Past this the stroke goes to QPainter, which clips huge and hostile paths itself.
constexpr double kMaxCoord = double(1 << 22);
// A pen thinner or wider than drawn here goes to QPainter only while its stroke is within
// these: QPainter's outline and fill of a long self-crossing stroke takes seconds to minutes
// and gigabytes.
constexpr size_t kQtPoints = 50000;
constexpr double kQtWork = double(1 << 25);
// What one stroke may cost here: corners held, and pixels looked at near the device. Past
// either the rest of the stroke shows as a hatched box over where it runs.
constexpr size_t kMaxCorners = size_t(1) << 20;
constexpr double kMaxWork = double(1 << 28);
constexpr double kMaxMiterLimit = 1000.0;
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

// Flattened subpaths in device pixels: corners [begin, end) of the shared list, and whether
// the subpath closes on itself.
struct Subpath {
    size_t begin = 0, end = 0;
    bool closed = false;
};

// An upright box of device pixels; empty while l > r.
struct Box {
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    void Add(QPointF p)
    {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    bool Empty() const { return l > r; }
    // Wholly on one side of `o`.
    bool Outside(const QRectF& o) const { return r < o.left() || l > o.right() || b < o.top() || t > o.bottom(); }
};

// Per thread, reused from stroke to stroke: bands of a page draw at once, and a page of
// thousands of strokes must not ask the allocator (and through it the kernel) for memory
// at each. `cover` and `pixels` are all zero between strokes: each stroke clears what it wrote.
struct Scratch {
    std::vector<QPointF> corners;
    // Per corner: whether it is a corner of the path itself, where the pen's join applies,
    // rather than a point of a flattened curve, whose offset Qt draws smooth.
    std::vector<uint8_t> sharp;
    std::vector<Subpath> subpaths;
    std::vector<uint8_t> cover;
    std::vector<uint32_t> pixels;
    // Per row of a pass, which runs of kSpan columns the stroke touched; per tile of
    // kBlock x kBlock pixels, whether any of its rows did.
    std::vector<uint8_t> touched, tiles;
    // Device rows the caller keeps, [keepTop, keepBottom); the others may stay undrawn.
    int keepTop = INT_MIN, keepBottom = INT_MAX;
    // The thinnest pen drawn here (ThinPens).
    double minWidth = kMinWidth;
    StrokeCost last;
    // Pixels looked at by all the strokes drawn here.
    double lookedAt = 0.0;
    // The budget strokes on `sharedDevice` share (SharedStrokeBudget): pixels looked at so far,
    // and where what is past it runs, in device pixels.
    const QPaintDevice* sharedDevice = nullptr;
    double sharedWork = 0.0;
    Box sharedRest;
    QColor sharedInk;

    // The colour `premul` at each cover, premultiplied. A page's strokes take few inks: the
    // tables of the last few are kept, the oldest made over.
    const std::array<uint32_t, 256>& Shades(QRgb premul)
    {
        for (Shade& s : shades)
            if (s.made && s.premul == premul)
                return s.table;
        Shade& s = shades[nextShade];
        nextShade = (nextShade + 1) % shades.size();
        s.made = true;
        s.premul = premul;
        s.table[0] = 0;
        for (uint32_t c = 1; c < 256; ++c) {
            auto part = [&](int shift) { return ((((premul >> shift) & 0xFFu) * c + 127u) / 255u) << shift; };
            s.table[c] = part(24) | part(16) | part(8) | part(0);
        }
        return s.table;
    }
    struct Shade {
        bool made = false;
        QRgb premul = 0;
        std::array<uint32_t, 256> table{};
    };
    std::array<Shade, 8> shades;
    size_t nextShade = 0;
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// std::hypot guards against overflow that coordinates capped at kMaxCoord cannot reach, and
// costs several times as much.
double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

struct Flattener {
    explicit Flattener(Scratch& scratch) : out(scratch) {}
    Scratch& out;
    // Where a piece can touch the device: the device with the pen's reach and miter tips
    // around it. Pieces outside are not cut up, curves outside are taken as chords and runs of
    // such pieces as one: none of them inks a pixel of the device. The device, not the clip
    // or the band, so that every band of a page flattens the stroke alike.
    QRectF near;
    // Whether the whole path lies in `near`: most do, and need none of the looks at it.
    bool allNear = false;
    QRectF device;
    double reach = 0.0;
    size_t points = 0;
    double work = 0.0;
    // Past the budget: the corners after it are left out.
    bool cut = false;
    // The run of pieces outside `near` that ends at the last corner, with its box.
    bool farRun = false;
    Box farBox;

    bool Outside(QPointF a, QPointF b, QPointF c, QPointF d) const
    {
        Box hull;
        for (QPointF p : {a, b, c, d})
            hull.Add(p);
        return hull.Outside(near);
    }

    bool Far(QPointF a, QPointF b) const
    {
        Box box;
        box.Add(a);
        box.Add(b);
        return box.Outside(near);
    }

    // About the pixels a piece from a to b looks at on the device.
    double Cost(QPointF a, QPointF b) const
    {
        const double corner = 2.0 * reach + 2.0;
        const double dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
        // Most pieces are short: their band, a little over.
        if (dx <= 2.0 * kMaxPiece && dy <= 2.0 * kMaxPiece)
            return (dx + dy + corner) * (2.0 * reach + 4.0) + dy + 2.0 * corner;
        double t0 = 0.0, t1 = 1.0;
        if (!ClipSegment(a, b, device.adjusted(-reach, -reach, reach, reach), t0, t1))
            return corner;
        const QPointF from = a + (b - a) * t0, to = a + (b - a) * t1;
        const double l = std::max(device.left(), std::min(from.x(), to.x()) - reach);
        const double r = std::min(device.right(), std::max(from.x(), to.x()) + reach);
        const double t = std::max(device.top(), std::min(from.y(), to.y()) - reach);
        const double bottom = std::min(device.bottom(), std::max(from.y(), to.y()) + reach);
        const double box = (std::max(0.0, r - l) + 2.0) * (std::max(0.0, bottom - t) + 2.0);
        const double band =
            (Length(to.x() - from.x(), to.y() - from.y()) + 2.0 * reach + 2.0) * (2.0 * reach + 4.0);
        // Each row of the piece's box is looked at, if only to find it has nothing there.
        return std::min(box, band) + (bottom - t) + corner;
    }

    // A point equal to the last adds nothing, as Qt skips segments of no length.
    void Add(QPointF p, bool sharp)
    {
        const size_t begin = out.subpaths.back().begin;
        if (out.corners.size() > begin && out.corners.back() == p) {
            out.sharp.back() = uint8_t(out.sharp.back() | uint8_t(sharp));
            return;
        }
        if (cut)
            return;
        if (out.corners.size() > begin) {
            const QPointF last = out.corners.back();
            if (!allNear && !near.contains(p) && Far(last, p)) {
                Box grown = farBox;
                grown.Add(p);
                if (farRun && grown.Outside(near)) {
                    farBox = grown;
                    if (out.corners.size() - begin >= 2 && out.corners[out.corners.size() - 2] == p) {
                        // Back where the run began: the run is gone.
                        out.corners.pop_back();
                        out.sharp.pop_back();
                        farRun = false;
                        return;
                    }
                    out.corners.back() = p;
                    out.sharp.back() = uint8_t(sharp);
                    return;
                }
                farRun = true;
                farBox = Box();
                farBox.Add(last);
                farBox.Add(p);
            } else {
                farRun = false;
                work += Cost(last, p);
            }
        } else {
            farRun = false;
        }
        if (++points > kMaxCorners || work > kMaxWork) {
            cut = true;
            return;
        }
        out.corners.push_back(p);
        out.sharp.push_back(uint8_t(sharp));
    }

    // Long straight parts are cut so that each piece visits only the pixels near it; only
    // the pieces near the device are made, at the places they would have on the whole line.
    void Line(QPointF a, QPointF b, bool sharpEnd)
    {
        if (std::abs(b.x() - a.x()) < kMaxPiece / 2 && std::abs(b.y() - a.y()) < kMaxPiece / 2) {
            Add(b, sharpEnd);
            return;
        }
        double t0 = 0.0, t1 = 1.0;
        if (!allNear && !ClipSegment(a, b, near, t0, t1)) {
            Add(b, sharpEnd);
            return;
        }
        const double len = Length(b.x() - a.x(), b.y() - a.y());
        const int pieces = std::max(1, int(std::ceil(len / kMaxPiece)));
        const int first = std::max(1, int(std::floor(t0 * pieces)));
        const int last = std::min(pieces - 1, int(std::ceil(t1 * pieces)));
        for (int i = first; i <= last && !cut; ++i)
            Add(a + (b - a) * (double(i) / pieces), false);
        Add(b, sharpEnd);
    }

    // Both control points within kFlatness of the chord (of the start, for a closed curve).
    static bool Flat(QPointF a, QPointF b, QPointF c, QPointF d)
    {
        const double cx = d.x() - a.x(), cy = d.y() - a.y();
        const double len2 = cx * cx + cy * cy;
        const double limit2 = kFlatness * kFlatness;
        if (len2 < 1e-18) {
            auto off2 = [&](QPointF p) { return (p.x() - a.x()) * (p.x() - a.x()) + (p.y() - a.y()) * (p.y() - a.y()); };
            return off2(b) <= limit2 && off2(c) <= limit2;
        }
        auto cross = [&](QPointF p) { return cx * (p.y() - a.y()) - cy * (p.x() - a.x()); };
        const double cb = cross(b), cc = cross(c);
        return cb * cb <= limit2 * len2 && cc * cc <= limit2 * len2;
    }

    void Cubic(QPointF a, QPointF b, QPointF c, QPointF d, int depth)
    {
        if (cut)
            return;
        if (depth >= 16 || (!allNear && Outside(a, b, c, d)) || Flat(a, b, c, d)) {
            Line(a, d, false);
            return;
        }
        const QPointF ab = (a + b) / 2, bc = (b + c) / 2, cd = (c + d) / 2;
        const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, mid = (abc + bcd) / 2;
        Cubic(a, ab, abc, mid, depth + 1);
        Cubic(mid, bcd, cd, d, depth + 1);
    }
};

bool Sane(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= kMaxCoord && std::abs(p.y()) <= kMaxCoord;
}

// The path's centre lines in device pixels into the scratch's corners and subpaths, or
// false where it is not ours to draw. `f` comes with its device, reach and near area; past
// the budget `rest` gets the box of what is left out.
bool Flatten(const QPainterPath& path, const QTransform& toDevice, Flattener& f, Box& rest)
{
    Scratch& out = f.out;
    out.corners.clear();
    out.sharp.clear();
    out.subpaths.clear();
    QPointF at;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        if (!Sane(p))
            return false;
        if (f.cut) {
            // Only where the rest runs: a curve lies within its control points.
            rest.Add(p);
            at = p;
            continue;
        }
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (!out.subpaths.empty())
                out.subpaths.back().end = out.corners.size();
            out.subpaths.push_back({out.corners.size(), out.corners.size(), false});
            f.farRun = false;
            f.Add(p, true);
            break;
        case QPainterPath::LineToElement:
            if (out.subpaths.empty())
                return false;
            f.Line(at, p, true);
            break;
        case QPainterPath::CurveToElement: {
            if (out.subpaths.empty() || i + 2 >= n)
                return false;
            const QPointF c2 = toDevice.map(QPointF(path.elementAt(i + 1).x, path.elementAt(i + 1).y));
            const QPointF end = toDevice.map(QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y));
            if (!Sane(c2) || !Sane(end))
                return false;
            f.Cubic(at, p, c2, end, 0);
            // The curve's end joins what follows as a corner of the path.
            if (!f.cut && out.corners.size() > out.subpaths.back().begin)
                out.sharp.back() = 1;
            if (f.cut) {
                for (QPointF q : {at, p, c2, end})
                    rest.Add(q);
            }
            at = end;
            i += 2;
            continue;
        }
        case QPainterPath::CurveToDataElement:
            return false;
        }
        if (f.cut)
            rest.Add(at);
        at = p;
        if (f.cut)
            rest.Add(p);
    }
    if (f.cut && !out.corners.empty())
        rest.Add(out.corners.back());
    if (!out.subpaths.empty())
        out.subpaths.back().end = out.corners.size();
    // As Qt strokes it: a subpath ending where it began joins there instead of taking caps.
    for (Subpath& line : out.subpaths)
        line.closed = line.end - line.begin > 2 && out.corners[line.begin] == out.corners[line.end - 1];
    return true;
}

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

StrokeCost LastStrokeCost()
{
    const Scratch& scratch = ThreadScratch();
    StrokeCost cost = scratch.last;
    cost.threadWork = scratch.lookedAt;
    cost.scratchBytes = scratch.corners.capacity() * sizeof(QPointF) + scratch.sharp.capacity() +
                        scratch.subpaths.capacity() * sizeof(Subpath) + scratch.cover.capacity() +
                        scratch.pixels.capacity() * sizeof(uint32_t) + scratch.touched.capacity() +
                        scratch.tiles.capacity();
    return cost;
}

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
    Flattener f(scratch);
    f.device = deviceRect;
    f.reach = std::max(w, kThinMinWidth) / 2.0 + 0.5;
    const double tips = miterJoins ? std::max(w, kThinMinWidth) / 2.0 * std::max(miterLimit, 1.0) : 0.0;
    const double margin = f.reach + tips + 4.0;
    f.near = deviceRect.adjusted(-margin, -margin, margin, margin);
    f.allNear = f.near.contains(toDevice.mapRect(path.controlPointRect()));
    const bool shared = scratch.sharedDevice == device;
    if (shared)
        f.work = scratch.sharedWork;
    const double before = f.work;
    Box rest;
    if (!Flatten(path, toDevice, f, rest))
        return false;
    const std::vector<QPointF>& corners = scratch.corners;
    // Pens this does not draw well go to QPainter while their strokes cost it little.
    const bool ownPen = w >= scratch.minWidth && w <= kMaxWidth;
    if (!ownPen && !f.cut && corners.size() <= kQtPoints &&
        double(corners.size()) * (w + 3.0) * (w + 3.0) <= kQtWork)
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
        const QRect hatch = QRect(QPoint(int(std::floor(rest.l - reach)), int(std::floor(rest.t - reach))),
                                  QPoint(int(std::ceil(rest.r + reach)), int(std::ceil(rest.b + reach)))) &
                            area;
        if (!hatch.isEmpty())
            painter.fillRect(hatch, QBrush(ink, Qt::BDiagPattern));
    }
    if (smooth)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (moved)
        painter.restore();
    return true;
}

SharedStrokeBudget::SharedStrokeBudget(QPainter& painter) : painter_(painter)
{
    Scratch& scratch = ThreadScratch();
    outer_ = scratch.sharedDevice;
    outerWork_ = scratch.sharedWork;
    scratch.sharedDevice = painter.device();
    scratch.sharedWork = 0.0;
    scratch.sharedRest = Box();
}

SharedStrokeBudget::~SharedStrokeBudget()
{
    Scratch& scratch = ThreadScratch();
    const Box rest = scratch.sharedRest;
    const QColor ink = scratch.sharedInk;
    scratch.sharedDevice = outer_;
    scratch.sharedWork = outerWork_;
    scratch.sharedRest = Box();
    const QPaintDevice* device = painter_.device();
    if (rest.Empty() || !device || !ink.isValid())
        return;
    const QRect hatch = QRect(QPoint(int(std::floor(rest.l)), int(std::floor(rest.t))),
                              QPoint(int(std::ceil(rest.r)), int(std::ceil(rest.b)))) &
                        QRect(0, 0, device->width(), device->height());
    if (hatch.isEmpty())
        return;
    painter_.save();
    painter_.resetTransform();
    painter_.fillRect(hatch, QBrush(ink, Qt::BDiagPattern));
    painter_.restore();
}

bool SharedStrokeBudget::Spent() const
{
    return ThreadScratch().sharedWork > kMaxWork;
}

void SharedStrokeBudget::LeaveOut(const QRectF& bounds, const QColor& color)
{
    Scratch& scratch = ThreadScratch();
    const QRectF onDevice = painter_.combinedTransform().mapRect(bounds);
    if (!(onDevice.isValid() && std::isfinite(onDevice.left()) && std::isfinite(onDevice.right()) &&
          std::isfinite(onDevice.top()) && std::isfinite(onDevice.bottom())))
        return;
    const QRectF kept = onDevice & QRectF(-1.0, -1.0, kMaxCoord, kMaxCoord);
    if (kept.isEmpty())
        return;
    scratch.sharedRest.Add(kept.topLeft());
    scratch.sharedRest.Add(kept.bottomRight());
    scratch.sharedInk = color;
}

bool StrokeFitsQPainter(const QPainter& painter, const QPainterPath& path, double width)
{
    const QPaintDevice* device = painter.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return true;
    const QTransform toDevice = painter.combinedTransform();
    const double w = width * std::sqrt(std::abs(toDevice.determinant()));
    if (!(w >= 0.0 && std::isfinite(w)))
        return true;
    Scratch& scratch = ThreadScratch();
    const QRectF deviceRect(0, 0, device->width(), device->height());
    Flattener f(scratch);
    f.device = deviceRect;
    f.reach = std::max(w, kThinMinWidth) / 2.0 + 0.5;
    const double margin = f.reach + 4.0;
    f.near = deviceRect.adjusted(-margin, -margin, margin, margin);
    f.allNear = f.near.contains(toDevice.mapRect(path.controlPointRect()));
    Box rest;
    // Coordinates past the rasteriser's are QPainter's, which clips them.
    if (!Flatten(path, toDevice, f, rest))
        return true;
    return !f.cut && scratch.corners.size() <= kQtPoints &&
           double(scratch.corners.size()) * (w + 3.0) * (w + 3.0) <= kQtWork;
}

void FillLargeStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width,
                     Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit)
{
    if (cap != Qt::RoundCap)
        cap = Qt::FlatCap;
    if (join != Qt::SvgMiterJoin && join != Qt::BevelJoin)
        join = Qt::RoundJoin;
    miterLimit = std::clamp(std::isfinite(miterLimit) ? miterLimit : 0.0, 0.0, kMaxMiterLimit);
    if (FillSolidStroke(painter, path, color, width, cap, join, miterLimit))
        return;
    QPaintDevice* device = painter.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return;
    // Through a picture of the pixels that show, taken as the painter's own drawing: its
    // opacity, composition, turn and device (a recording, a printer) apply to it.
    const QTransform toDevice = painter.combinedTransform();
    const double ratio = std::max(1.0, device->devicePixelRatioF());
    QRectF shown(0, 0, device->width() * ratio, device->height() * ratio);
    if (painter.hasClipping()) {
        painter.save();
        painter.resetTransform();
        shown &= painter.clipBoundingRect();
        painter.restore();
    }
    QRect area = shown.toAlignedRect();
    if (area.isEmpty())
        return;
    // Four screens at most: a printer's page is taken at a coarser scale.
    constexpr double kMaxPicturePixels = 4.0 * 1920 * 1080;
    const double scale = std::min(1.0, std::sqrt(kMaxPicturePixels / (double(area.width()) * area.height())));
    QImage picture(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))),
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return;
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.left(), -area.top());
        const QPainterPath onDevice = toDevice.map(path);
        const double w = width * std::sqrt(std::abs(toDevice.determinant()));
        if (!FillSolidStroke(p, onDevice, color, w, cap, join, miterLimit)) {
            // Coordinates past the rasteriser's: QPainter clips those itself.
            QPen pen(color, w, Qt::SolidLine, cap, join);
            pen.setMiterLimit(miterLimit);
            p.setPen(pen);
            p.drawPath(onDevice);
        }
    }
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter.drawImage(QRectF(area), picture);
    painter.restore();
}

bool FillRoundJoinStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width, bool roundCaps)
{
    return FillSolidStroke(painter, path, color, width, roundCaps ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin, 0.0);
}

KeptRows::KeptRows(int top, int bottom)
{
    Scratch& scratch = ThreadScratch();
    top_ = scratch.keepTop;
    bottom_ = scratch.keepBottom;
    scratch.keepTop = top;
    scratch.keepBottom = bottom;
}

KeptRows::~KeptRows()
{
    Scratch& scratch = ThreadScratch();
    scratch.keepTop = top_;
    scratch.keepBottom = bottom_;
}

ThinPens::ThinPens() : minWidth_(ThreadScratch().minWidth)
{
    ThreadScratch().minWidth = kThinMinWidth;
}

ThinPens::~ThinPens()
{
    ThreadScratch().minWidth = minWidth_;
}

bool ThinPens::Active()
{
    return ThreadScratch().minWidth < kMinWidth;
}

} // namespace drawing
