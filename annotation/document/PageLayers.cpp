#include "PageLayers.h"

#include "BaseHelpers.h"
#include "PageNode.h"
#include "PenNodeCombination.h"
#include "PenNodeCurve.h"
#include "PenNodeFixFigure.h"
#include "PenNodeLine.h"
#include "PenNodeType.h"
#include "PixelRatio.h"
#include "StrokeRaster.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

bool FloatBitsEqual(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

namespace pagelayers {

namespace {

uint64_t Mix(uint64_t h, uint64_t v)
{
    // 64-bit FNV-style step over a whole word, then a final avalanche in Signature.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t FloatBits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Kinds drawn from their points alone, whose extent follows from the points and the pen.
bool IsStrokeKind(int type)
{
    return (type >= PenNodeType::Base && type <= PenNodeType::Intelligence) || type == PenNodeType::Laser ||
           type == PenNodeType::Line;
}

QThreadPool& Pool()
{
    static QThreadPool pool;
    return pool;
}

// The width the pen is drawn with, as the drawing layer settles bad stored values.
double DrawnWidth(float w)
{
    if (!std::isfinite(w) || w <= 0.0f)
        return 1.0;
    return std::min(double(w), 4096.0);
}

// How far past its points a stroke of the plain kinds can paint: the spline's control
// points lie within 0.18 of the neighbouring chords of each point; then half the pen, a
// miter of up to ten half-widths on the plain polyline, arrow and anchor caps of up to
// seven and a half widths, and a pixel or two of edge smoothing.
bool TightMargin(const PenNode& node, double& capMargin, bool& spline)
{
    const double w = DrawnWidth(node.GetPenWidth());
    switch (node.GetType()) {
    case PenNodeType::Base:
        capMargin = 5.0 * w;
        spline = false;
        return true;
    case PenNodeType::Curve:
    case PenNodeType::Laser:
    case PenNodeType::Line: {
        int capKind = 0;
        if (const auto* curve = dynamic_cast<const PenNode_Curve*>(&node))
            capKind = curve->GetCapKind();
        else if (const auto* line = dynamic_cast<const PenNode_Line*>(&node))
            capKind = line->GetCapKind();
        else
            return false;
        capMargin = capKind == 0 ? w / 2.0 : std::max(7.5 * w, 5.0);
        spline = node.GetType() != PenNodeType::Line;
        return true;
    }
    default:
        return false;
    }
}

// Where an object can paint, in page coordinates; an empty rectangle: anywhere.
QRectF Extent(const PenNode& node)
{
    if (!IsStrokeKind(node.GetType()) || node.GetPointCount() == 0)
        return QRectF();
    const std::vector<QPointF> pts = node.TransformedPointsF();
    double capMargin = 0;
    bool spline = false;
    const bool tight = TightMargin(node, capMargin, spline);
    // Control points of the spline reach this far past the points.
    constexpr double kReach = drawing::kSplineFactor * 0.6;
    double l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    // Each chord's length, for the point before it and after it. A length too large for a
    // double is infinite, and so the extent unbounded.
    double before = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF& p = pts[i];
        double reach = 0;
        if (tight && spline) {
            double after = 0;
            if (i + 1 < pts.size()) {
                const double dx = pts[i + 1].x() - p.x(), dy = pts[i + 1].y() - p.y();
                after = std::sqrt(dx * dx + dy * dy);
            }
            reach = (before + after) * kReach;
            before = after;
        }
        l = std::min(l, p.x() - reach);
        r = std::max(r, p.x() + reach);
        t = std::min(t, p.y() - reach);
        b = std::max(b, p.y() + reach);
    }
    float m[6];
    node.GetMatrix().GetElements(m);
    const double scale = std::max({1.0, std::hypot(double(m[0]), double(m[1])), std::hypot(double(m[2]), double(m[3]))});
    // Nibs, textures and stamps reach past the points: a wide margin keeps every pixel of
    // those strokes inside.
    const double margin = tight ? capMargin * scale + 3.0
                                : (4.0 * std::abs(double(node.GetPenWidth())) + 64.0) * scale;
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(t) || !std::isfinite(b) || !std::isfinite(margin))
        return QRectF();
    return QRectF(QPointF(l - margin, t - margin), QPointF(r + margin, b + margin));
}

// The basic kinds kept in pictures, by tag alone.
bool IsBasicStableType(int type)
{
    return IsStrokeKind(type) || type == PenNodeType::Image || type == PenNodeType::TriFigure ||
           type == PenNodeType::FixFigure || type == PenNodeType::ArcAndAngle || type == PenNodeType::Text ||
           type == PenNodeType::Media || type == PenNodeType::File;
}

} // namespace

bool IsStableKind(const PenNode& node)
{
    const int type = node.GetType();
    if (type == PenNodeType::Combination) {
        const auto* group = dynamic_cast<const PenNode_Combination*>(&node);
        if (!group)
            return false;
        for (const auto& child : group->Children())
            if (!child || !IsStableKind(*child))
                return false;
        return true;
    }
    // Kinds of other libraries say so themselves.
    return IsBasicStableType(type) || node.KeptInPagePicture();
}

uint64_t Signature(const PenNode& node)
{
    uint64_t h = 0xCBF29CE484222325ull;
    h = Mix(h, node.GetSerial());
    h = Mix(h, node.GetRevision());
    h = Mix(h, uint64_t(uint32_t(node.GetType())) << 32 | uint32_t(node.GetState()));
    h = Mix(h, node.GetColor().argb);
    h = Mix(h, FloatBits(node.GetPenWidth()));
    float m[6];
    node.GetMatrix().GetElements(m);
    for (float v : m)
        h = Mix(h, FloatBits(v));
    const RectXYWH& b = node.GetBounds();
    h = Mix(h, uint64_t(uint32_t(b.X)) << 32 | uint32_t(b.Y));
    h = Mix(h, uint64_t(uint32_t(b.Width)) << 32 | uint32_t(b.Height));
    h = Mix(h, uint64_t(node.GetPointCount()));
    if (node.GetPointCount() > 0) {
        const PointNode& last = node.GetPoints().back();
        h = Mix(h, uint64_t(uint32_t(last.x)) << 32 | uint32_t(last.y));
        h = Mix(h, last.flag);
    }
    if (node.GetType() == PenNodeType::Combination)
        if (const auto* group = dynamic_cast<const PenNode_Combination*>(&node))
            for (const auto& child : group->Children())
                if (child)
                    h = Mix(h, Signature(*child));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

namespace {

// A group meets a test about its kinds when every object in it does.
template <class Test>
bool GroupMeets(const PenNode& node, Test test)
{
    const auto* group = dynamic_cast<const PenNode_Combination*>(&node);
    if (!group)
        return false;
    for (const auto& child : group->Children())
        if (!child || !test(*child))
            return false;
    return true;
}

// Kinds whose drawing touches no font and writes nothing: text is laid out and rasterised
// by one thread only, so every picture shows the same glyphs. Kinds of other libraries
// (figures with labels, outlines kept between draws) are drawn on the calling thread.
bool IsThreadSafeKind(const PenNode& node)
{
    const int type = node.GetType();
    if (type == PenNodeType::Text || type == PenNodeType::Media || type == PenNodeType::File)
        return false;
    if (type == PenNodeType::Combination)
        return GroupMeets(node, IsThreadSafeKind);
    return IsBasicStableType(type);
}

} // namespace

bool OnlyThreadSafeKinds(const PageNode& page)
{
    const ObjectList& objects = page.Objects();
    return std::all_of(objects.begin(), objects.end(), [](const auto& obj) { return obj && IsThreadSafeKind(*obj); });
}

namespace {

// What some kinds write while drawing is written here, on this thread, so that the bands
// drawing one object at once only read it.
void SettleBeforeBands(PenNode& obj)
{
    switch (obj.GetType()) {
    case PenNodeType::Semitransparent:
        if (auto* s = dynamic_cast<PenNode_Semitransparent*>(&obj))
            if (s->GetColor().GetA() != (s->GetAlphaField() & 0xFF))
                s->ApplyAlphaField();
        break;
    case PenNodeType::FixFigure:
        // A circle squares its bounds when its outline is built; dashed pieces are left to
        // the bands, which build only those that show.
        if (auto* f = dynamic_cast<PenNode_FixFigure*>(&obj))
            f->SettleBounds();
        break;
    case PenNodeType::Combination:
        if (auto* group = dynamic_cast<PenNode_Combination*>(&obj))
            for (const auto& child : group->Children())
                if (child)
                    SettleBeforeBands(*child);
        break;
    default:
        break;
    }
}

// Kinds that, once settled (SettleBeforeBands), write nothing while drawn on any thread: a
// picture of them can be drawn while another thread reads the page.
bool DrawnWithoutWrites(const PenNode& node)
{
    const int type = node.GetType();
    if (type == PenNodeType::FixFigure)
        return false;
    if (type == PenNodeType::Combination)
        return GroupMeets(node, DrawnWithoutWrites);
    return IsThreadSafeKind(node);
}

// Bands drawn at once with fewer objects each than this are no faster than one thread.
constexpr int kObjectsPerBand = 16;

// The cores this process may use that no other running thread holds now: a band past
// that many waits for a core, and only adds its own set-up and copies. idle: running
// threads that only go on to wait for the drawing.
int FreeCores(int idle = 0)
{
    const int cores = std::max(1, QThread::idealThreadCount());
#if defined(__linux__)
    // The fourth field counts the threads running or ready to run on the whole machine,
    // this one among them; the others are spread over its cores.
    int running = 0, threads = 0;
    double one = 0, five = 0, fifteen = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf %d/%d", &one, &five, &fifteen, &running, &threads) != 5)
            running = 0;
        std::fclose(f);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (running > 1 && online > 0) {
        const int busy = int((int64_t(running - 1) * cores + online - 1) / online);
        return std::clamp(cores - busy + idle, 1, cores);
    }
#endif
    return cores;
}

void DrawInOrder(PageNode& page, QImage& target, int from, int to, bool background, double scale)
{
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    if (scale != 1.0)
        p.scale(scale, scale);
    if (background)
        page.DrawBackground(p);
    const ObjectList& objects = page.Objects();
    for (int i = from; i < to; ++i)
        objects[size_t(i)]->Draw(p);
}

// The most objects any one of `bands` bands of a picture `height` device rows tall draws.
// A band draws every object crossing it whole (only some strokes skip the rows it does not
// keep), so this bounds what the slowest band does.
int MostObjectsInABand(const std::vector<QRectF>& extents, int height, qreal ratio, int bands)
{
    std::vector<int> starts(size_t(bands) + 1, 0);
    auto bandOf = [&](double row) {
        return int(std::clamp(std::floor(row * bands / height), 0.0, double(bands - 1)));
    };
    for (const QRectF& e : extents) {
        int b0 = 0, b1 = bands - 1;
        if (!e.isNull()) {
            const double top = e.top() * ratio, bottom = e.bottom() * ratio;
            if (!(bottom >= 0.0 && top < double(height)))
                continue;
            b0 = bandOf(top);
            b1 = bandOf(bottom);
        }
        ++starts[size_t(b0)];
        --starts[size_t(b1) + 1];
    }
    int most = 0, running = 0;
    for (int b = 0; b < bands; ++b)
        most = std::max(most, running += starts[size_t(b)]);
    return most;
}

// Of at most `bands` bands, the count whose slowest band draws the fewest objects; 1 where
// no count spares a good share of the drawing one thread does (objects as tall as the
// page are drawn again by every band they cross, and bands gain nothing).
int BandsWorthDrawing(const std::vector<QRectF>& extents, int height, qreal ratio, int bands)
{
    const int count = int(extents.size());
    int best = 1, fewest = count;
    for (int k = 2; k <= bands; ++k) {
        const int most = MostObjectsInABand(extents, height, ratio, k);
        if (most < fewest) {
            fewest = most;
            best = k;
        }
    }
    return int64_t(fewest) * 4 <= int64_t(count) * 3 ? best : 1;
}

// Objects [from, to), all of thread-safe kinds, in bands, over what the target holds.
// `chosen`: the band count is only an upper bound, fewer (down to one thread) where more
// would redraw the same objects.
void DrawBands(PageNode& page, QImage& target, int from, int to, int bands, bool chosen, double scale)
{
    const ObjectList& objects = page.Objects();
    std::vector<QRectF> extents;
    extents.reserve(size_t(to - from));
    for (int i = from; i < to; ++i)
        extents.push_back(Extent(*objects[size_t(i)]));
    if (chosen) {
        bands = BandsWorthDrawing(extents, target.height(), target.devicePixelRatio() * scale, bands);
        if (bands == 1) {
            DrawInOrder(page, target, from, to, false, scale);
            return;
        }
    }

    // Each band draws into a picture of the target's size, so objects keep their coordinates
    // and are rasterised exactly as by one painter; only the band's rows are copied in and
    // kept. Strokes covered by distance draw only those rows.
    const int height = target.height();
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const QSize size = target.size();
    const QImage::Format format = target.format();
    const qreal ratio = target.devicePixelRatio();
    // Every band draws thin pens as this thread does.
    const bool thin = drawing::ThinPens::Active();
    auto drawBand = [&, bits, stride](int band) {
        const int r0 = int(int64_t(height) * band / bands);
        const int r1 = int(int64_t(height) * (band + 1) / bands);
        if (r1 <= r0)
            return;
        QImage picture = pixels::NewPicture(size, format);
        picture.setDevicePixelRatio(ratio);
        for (int y = r0; y < r1; ++y)
            std::memcpy(picture.scanLine(y), bits + stride * y, size_t(stride));
        // The band's rows in the objects' coordinates.
        const double toRows = ratio * scale;
        const QRectF rows(0.0, double(r0) / toRows, double(size.width()) / toRows, double(r1 - r0) / toRows);
        {
            const drawing::KeptRows kept(r0, r1);
            std::optional<drawing::ThinPens> thinPens;
            if (thin)
                thinPens.emplace();
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            if (scale != 1.0)
                p.scale(scale, scale);
            for (int i = from; i < to; ++i) {
                const QRectF& e = extents[size_t(i - from)];
                if (e.isNull() || e.intersects(rows))
                    objects[size_t(i)]->Draw(p);
            }
        }
        for (int y = r0; y < r1; ++y)
            std::memcpy(bits + stride * y, picture.constScanLine(y), size_t(stride));
    };

    QThreadPool& pool = Pool();
    if (pool.maxThreadCount() < bands - 1)
        pool.setMaxThreadCount(bands - 1);
    QSemaphore done;
    for (int band = 1; band < bands; ++band)
        pool.start([&drawBand, &done, band] {
            drawBand(band);
            done.release();
        });
    drawBand(0);
    done.acquire(bands - 1);
}

} // namespace

void DrawObjects(PageNode& page, QImage& target, int from, int to, bool background, int bands, double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    const ObjectList& objects = page.Objects();
    from = std::clamp(from, 0, int(objects.size()));
    to = std::clamp(to, from, int(objects.size()));
    if (target.isNull() || (from == to && !background))
        return;
    const bool chosen = bands <= 0;
    if (chosen)
        bands = std::min(FreeCores(bands == kBandsBesideAWaitingThread ? 1 : 0), (to - from) / kObjectsPerBand);
    // Bands thinner than this cost more in set-up than they save.
    bands = std::clamp(std::min(bands, target.height() / 32), 1, 64);
    if (bands == 1) {
        DrawInOrder(page, target, from, to, background, scale);
        return;
    }
    // The background once, here; the bands draw over it.
    if (background)
        DrawInOrder(page, target, from, from, true, scale);
    for (int i = from; i < to; ++i)
        SettleBeforeBands(*objects[size_t(i)]);
    // Runs of thread-safe objects go to the bands; any other object is drawn here, in
    // its place in the order.
    int i = from;
    while (i < to) {
        int j = i;
        while (j < to && IsThreadSafeKind(*objects[size_t(j)]))
            ++j;
        if (j - i >= 2)
            DrawBands(page, target, i, j, bands, chosen, scale);
        else if (j > i)
            DrawInOrder(page, target, i, j, false, scale);
        if (j < to)
            DrawInOrder(page, target, j, j + 1, false, scale);
        i = j + 1;
    }
}

} // namespace pagelayers

// ---- PageLayerCache ----

bool PageLayerCache::Key::operator==(const Key& o) const
{
    return page == o.page && pageId == o.pageId && kind == o.kind && background == o.background &&
           FloatBitsEqual(zoom, o.zoom) && FloatBitsEqual(panX, o.panX) && FloatBitsEqual(panY, o.panY) &&
           image == o.image && pageW == o.pageW && pageH == o.pageH && size == o.size && ratio == o.ratio &&
           format == o.format;
}

PageLayerCache::Key PageLayerCache::KeyOf(PageNode* page, const QImage& target)
{
    Key k;
    k.page = page;
    k.pageId = page->GetPageId();
    k.kind = page->GetKind();
    k.background = page->GetBackgroundColor().argb;
    k.zoom = page->GetZoom();
    k.panX = page->GetPanX();
    k.panY = page->GetPanY();
    if (const auto* imagePage = dynamic_cast<const PageNode_Image*>(page))
        k.image = imagePage->GetImage() ? imagePage->GetImage()->cacheKey() : 0;
    if (IPageEventHandler* host = page->GetHost()) {
        host->GetPageSize(k.pageW, k.pageH);
    } else {
        k.pageW = GetScreenWidth();
        k.pageH = GetScreenHeight();
    }
    k.size = target.size();
    k.ratio = target.devicePixelRatio();
    k.format = target.format();
    return k;
}

namespace {

// The objects kept in the page's picture: those below the first one drawn live.
int KeptObjects(const PageNode& page)
{
    const ObjectList& objects = page.Objects();
    int live = 0;
    while (live < int(objects.size())) {
        const PenNode& obj = *objects[size_t(live)];
        if (obj.GetState() == StateSelected || !pagelayers::IsStableKind(obj))
            break;
        ++live;
    }
    return live;
}

} // namespace

PageLayerCache::Entry& PageLayerCache::EntryOf(const PageNode* page)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.key.page == page; });
    if (it == entries_.end()) {
        if (int(entries_.size()) >= kPages)
            entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                            [](const Entry& a, const Entry& b) { return a.used < b.used; }));
        entries_.push_back(Entry());
        it = entries_.end() - 1;
    }
    return *it;
}

bool PageLayerCache::DrawAhead(PageNode* page, const QImage& target)
{
    FinishDrawingAhead();
    if (!page || target.isNull() || drawing::ThinPens::Active())
        return false;
    const ObjectList& objects = page->Objects();
    const int live = KeptObjects(*page);
    if (live == 0 || !std::all_of(objects.begin(), objects.begin() + live,
                                  [](const auto& obj) { return obj && pagelayers::DrawnWithoutWrites(*obj); }))
        return false;
    for (int i = 0; i < live; ++i)
        pagelayers::SettleBeforeBands(*objects[size_t(i)]);
    auto ahead = std::make_unique<Ahead>();
    ahead->key = KeyOf(page, target);
    ahead->live = live;
    ahead->picture = pixels::NewPicture(target.size(), target.format());
    if (ahead->picture.isNull())
        return false;
    ahead->picture.setDevicePixelRatio(target.devicePixelRatio());
    ahead->picture.fill(Qt::transparent);
    // The background here: it asks the page's host, a window, for the page's size.
    pagelayers::DrawObjects(*page, ahead->picture, 0, 0, true, 1);
    Ahead* a = ahead.get();
    // The thread that asked notes the page, then waits: its core counts as free.
    const int bands = bands_ > 0 ? bands_ : pagelayers::kBandsBesideAWaitingThread;
    a->worker = std::thread([a, page, bands] {
        pagelayers::DrawObjects(*page, a->picture, 0, a->live, false, bands);
        const ObjectList& drawn = page->Objects();
        a->signatures.reserve(size_t(a->live));
        for (int i = 0; i < a->live; ++i)
            a->signatures.push_back(pagelayers::Signature(*drawn[size_t(i)]));
    });
    ahead_ = std::move(ahead);
    return true;
}

void PageLayerCache::FinishDrawingAhead()
{
    if (!ahead_)
        return;
    std::unique_ptr<Ahead> ahead = std::move(ahead_);
    ahead->worker.join();
    Entry& e = EntryOf(ahead->key.page);
    e.used = ++clock_;
    e.key = ahead->key;
    e.picture = std::move(ahead->picture);
    e.signatures = std::move(ahead->signatures);
    ++fresh_;
}

int PageLayerCache::Compose(PageNode* page, QImage& target)
{
    FinishDrawingAhead();
    if (!page || target.isNull())
        return 0;
    const ObjectList& objects = page->Objects();
    const int live = KeptObjects(*page);

    const Key key = KeyOf(page, target);
    Entry& e = EntryOf(page);
    e.used = ++clock_;

    bool valid = e.key == key && !e.picture.isNull() && int(e.signatures.size()) <= live;
    for (size_t i = 0; valid && i < e.signatures.size(); ++i)
        valid = e.signatures[i] == pagelayers::Signature(*objects[i]);
    if (!valid) {
        e.key = key;
        e.signatures.clear();
        if (e.picture.size() != target.size() || e.picture.format() != target.format())
            e.picture = pixels::NewPicture(target.size(), target.format());
        e.picture.setDevicePixelRatio(target.devicePixelRatio());
        e.picture.fill(Qt::transparent);
        ++fresh_;
        pagelayers::DrawObjects(*page, e.picture, 0, live, true, bands_);
    } else if (int(e.signatures.size()) < live) {
        pagelayers::DrawObjects(*page, e.picture, int(e.signatures.size()), live, false, bands_);
    }
    // Signatures after drawing: what the next redraw must find unchanged.
    for (size_t i = e.signatures.size(); i < size_t(live); ++i)
        e.signatures.push_back(pagelayers::Signature(*objects[i]));

    if (target.bytesPerLine() == e.picture.bytesPerLine() && target.height() == e.picture.height())
        std::memcpy(target.bits(), e.picture.constBits(), size_t(e.picture.sizeInBytes()));
    else {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, e.picture);
    }
    return live;
}

void PageLayerCache::Drop(const PageNode* page)
{
    FinishDrawingAhead();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.key.page == page; }),
                   entries_.end());
}

void PageLayerCache::Keep(const std::vector<const PageNode*>& pages)
{
    FinishDrawingAhead();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&pages](const Entry& e) {
                                      return std::find(pages.begin(), pages.end(), e.key.page) == pages.end();
                                  }),
                   entries_.end());
}

bool PageLayerCache::Has(const PageNode* page) const
{
    if (ahead_ && ahead_->key.page == page)
        return true;
    return std::any_of(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.key.page == page; });
}
