// Flattening a path into the centre lines of a stroke in device pixels: long straight parts
// cut into short pieces near the device, curves into chords, and what lies far off the
// device kept cheap, all within the stroke's budget.
#include "StrokeRasterParts.h"

#include "BaseHelpers.h"

#include <algorithm>

namespace drawing::raster {

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

namespace {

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

} // namespace

Flattened FlattenStroke(const QPainterPath& path, const QTransform& toDevice, const QRectF& device, double reach,
                        double tips, double work)
{
    Flattener f(ThreadScratch());
    f.device = device;
    f.reach = reach;
    const double margin = reach + tips + 4.0;
    f.near = device.adjusted(-margin, -margin, margin, margin);
    f.allNear = f.near.contains(toDevice.mapRect(path.controlPointRect()));
    f.work = work;
    Flattened out;
    out.ok = Flatten(path, toDevice, f, out.rest);
    out.cut = f.cut;
    out.work = f.work;
    return out;
}

} // namespace drawing::raster
