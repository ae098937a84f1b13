#include "PenNodeFixFigure.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "FigureFill.h"
#include "IntRange.h"
#include "PenNodeType.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// More pieces than any screen can show are not drawn one by one.
constexpr double kMaxPieces = 5000.0;

// How far an outline keeps off each side of its box.
constexpr int64_t kOutlineMargin = 5;

// The margin kept across a box this many pixels wide: none where it would leave the outline
// less room than it needs.
int64_t MarginAcross(int64_t extent, int64_t leastRoom)
{
    return extent - 2 * kOutlineMargin >= leastRoom ? kOutlineMargin : 0;
}

// A round solid whose ends have no height, or are narrower than the shortest dash of the
// hidden half of its base (two pixels, drawn every other), shows no ends: it is drawn edge
// on, as an ellipse of its box, a line along the whole box.
bool EdgeOn(int64_t width, int64_t height)
{
    return height / 4 == 0 || width < 4;
}

} // namespace

void AddClosedFigures(PathBuilder& path, const QPainterPath& figures)
{
    const int n = figures.elementCount();
    bool open = false;
    QPointF at;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = figures.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open)
                path.CloseFigure();
            path.StartFigure();
            open = false;
            at = QPointF(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            path.AddLine(at, QPointF(e.x, e.y));
            at = QPointF(e.x, e.y);
            open = true;
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                const QPainterPath::Element c2 = figures.elementAt(i + 1);
                const QPainterPath::Element end = figures.elementAt(i + 2);
                path.AddBezier(at, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
                at = QPointF(end.x, end.y);
                open = true;
            }
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (open)
        path.CloseFigure();
}

void AddDashedEllipse(PathBuilder& path, const QRectF& rect, int step, const DashView* view)
{
    const double a = rect.width() / 2.0, b = rect.height() / 2.0;
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b))
        return;
    double s = std::max(step, 2);
    s = std::max(s, std::ceil(2.0 * a / kMaxPieces));
    std::optional<QRectF> keep;
    if (view) {
        // A plane flattened onto a line puts every piece on the solid outline: none are added.
        bool invertible = false;
        const QTransform back = view->toDevice.inverted(&invertible);
        if (!invertible)
            return;
        keep = back.mapRect(view->area);
        if (!keep->intersects(rect))
            return;
        // Pieces measured along x are kept at least two device pixels apart.
        const double across = std::hypot(view->toDevice.m11(), view->toDevice.m12());
        if (across > 0.0 && std::isfinite(across))
            s = std::max(s, std::ceil(2.0 / across));
    }
    const QPointF c = rect.center();
    auto y = [&](double u) { return b * std::sqrt(std::max(0.0, 1.0 - u * u / (a * a))); };
    const double half = std::trunc(s / 2.0);
    // The first piece of a run of pieces `size` apart that reaches keep, and where to stop.
    const double lastU = keep ? std::min(a, keep->right() - c.x()) : a;
    auto firstU = [&](double size) {
        if (!keep)
            return -a;
        const double skip = std::floor((keep->left() - c.x() + a) / size) - 1.0;
        return skip > 0.0 ? -a + skip * size : -a;
    };
    // A sheared plane can bring a wide band of pieces near the device area: each piece is
    // also checked against it.
    auto add = [&](QPointF from, QPointF to) {
        if (view) {
            const QPointF d1 = view->toDevice.map(from), d2 = view->toDevice.map(to);
            const QRectF& r = view->area;
            if (std::max(d1.x(), d2.x()) < r.left() || std::min(d1.x(), d2.x()) > r.right() ||
                std::max(d1.y(), d2.y()) < r.top() || std::min(d1.y(), d2.y()) > r.bottom())
                return;
        }
        path.StartFigure();
        path.AddLine(from, to);
        path.CloseFigure();
    };
    for (double u = firstU(s); u < a && u <= lastU; u += s) {
        const double u2 = std::min(u + half, a);
        add(QPointF(c.x() + u, c.y() - y(u)), QPointF(c.x() + u2, c.y() - y(u2)));
    }
    const double third = s / 3.0;
    for (double u = firstU(third); u < a && u <= lastU; u += third) {
        const double u2 = std::min(u + third, a);
        add(QPointF(c.x() + u, c.y() + y(u)), QPointF(c.x() + u2, c.y() + y(u2)));
    }
}

PenNode_FixFigure::PenNode_FixFigure()
{
    SetTypeTag(PenNodeType::FixFigure);
}

PenNode_FixFigure::PenNode_FixFigure(const PenNode_FixFigure& o)
    : PenNode(o),
      kind_(o.kind_),
      fillColor_(o.fillColor_),
      fillImage_(CopyOf(o.fillImage_))
{
}

PenNode_FixFigure::~PenNode_FixFigure() = default;

std::unique_ptr<PenNode> PenNode_FixFigure::Clone() const
{
    return std::make_unique<PenNode_FixFigure>(*this);
}

void PenNode_FixFigure::RecalcBounds() {}

void PenNode_FixFigure::SetFigureRect(int left, int top, int right, int bottom)
{
    bounds_ = RectXYWH(left, top, ClampToInt(int64_t(right) - left), ClampToInt(int64_t(bottom) - top));
}

void PenNode_FixFigure::SetKind(int kind)
{
    Touch();
    kind_ = kind;
}

void PenNode_FixFigure::SetProperty(int id, const std::vector<void*>& args)
{
    if (args.size() != 1 || !args[0])
        return;
    Touch();
    if (id == 13) {
        SetKind(*static_cast<const int*>(args[0]));
    } else if (id == 15) {
        const RectLTRB r = *static_cast<const RectLTRB*>(args[0]);
        SetFigureRect(r.left, r.top, r.right, r.bottom);
    }
}

void PenNode_FixFigure::SetFillImage(const QImage* image)
{
    if (!image)
        return;
    Touch();
    fillImage_ = std::make_unique<QImage>(*image);
}

void PenNode_FixFigure::SetFillColor(Color c)
{
    Touch();
    fillColor_ = c;
    fillImage_.reset();
}

void PenNode_FixFigure::SetAlpha(uint8_t alpha)
{
    PenNode::SetAlpha(alpha);
    SetFillAlpha(fillColor_, fillImage_.get(), alpha);
}

std::optional<PenNode_FixFigure::OutlineBox> PenNode_FixFigure::InsetBounds() const
{
    const int64_t x = bounds_.X, y = bounds_.Y, w = bounds_.Width, h = bounds_.Height;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const int64_t mx = MarginAcross(w, LeastRoom()), my = MarginAcross(h, LeastRoom());
    return OutlineBox{x + mx, y + my, x + w - mx, y + h - my};
}

std::optional<PenNode_FixFigure::OutlineBox> PenNode_FixFigure::SquaredInsetBounds()
{
    if (bounds_.Width <= 0 || bounds_.Height <= 0)
        return std::nullopt;
    const int side = std::max(bounds_.Width, bounds_.Height);
    // Written only when it changes: pages are drawn by several threads at once.
    if (bounds_.Width != side || bounds_.Height != side)
        bounds_.Width = bounds_.Height = side;
    return InsetBounds();
}

bool PenNode_FixFigure::InThinMargin(int x, int y) const
{
    const int64_t w = bounds_.Width, h = bounds_.Height;
    if (state_ == StateHidden || w <= 0 || h <= 0)
        return false;
    const double mx = double(kOutlineMargin - MarginAcross(w, LeastRoom()));
    const double my = double(kOutlineMargin - MarginAcross(h, LeastRoom()));
    if (mx == 0.0 && my == 0.0)
        return false;
    const double l = double(bounds_.X) - mx, t = double(bounds_.Y) - my;
    const double r = double(bounds_.X) + double(w) + mx, b = double(bounds_.Y) + double(h) + my;
    QPolygonF grown;
    grown << matrix_->Map(QPointF(l, t)) << matrix_->Map(QPointF(r, t)) << matrix_->Map(QPointF(r, b))
          << matrix_->Map(QPointF(l, b));
    return grown.containsPoint(QPointF(x, y), Qt::OddEvenFill);
}

int PenNode_FixFigure::HitTest(int x, int y)
{
    if (PenNode::HitTest(x, y))
        return 1;
    if (!InThinMargin(x, y))
        return 0;
    state_ = StateSelected;
    return 1;
}

int PenNode_FixFigure::HitTestHandle(int x, int y)
{
    const int code = PenNode::HitTestHandle(x, y);
    return code == HandleNone && InThinMargin(x, y) ? int(HandleBody) : code;
}

void PenNode_FixFigure::BuildPath(PathBuilder& path)
{
    path.Reset();
    const std::optional<OutlineBox> box = kind_ == Circle ? SquaredInsetBounds() : InsetBounds();
    if (!box)
        return;
    const int64_t left = box->left, top = box->top, right = box->right, bottom = box->bottom;
    const int64_t W = box->Width(), H = box->Height();
    const double L = double(left), T = double(top), R = double(right), B = double(bottom);
    switch (kind_) {
    case Ellipse:
        path.AddEllipse(QRectF(L, T, double(W), double(H)));
        break;
    case Circle:
        path.AddEllipse(QRectF(L, T, double(W), double(H)));
        break;
    case RoundRect: {
        QPainterPath rr;
        DrawRoundRect(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom), 30, rr);
        AddClosedFigures(path, rr);
        break;
    }
    case Cube: {
        const int period = TruncToInt(6.0 * double(penWidth_));
        const double w4 = double(W / 4), h4 = double(H / 4);
        QPainterPath hidden;
        const int step = std::max(period, 2);
        // Each hidden edge starts and ends with a dash at its corners, the period as near
        // the pen's as the edge allows: with a wide pen an edge a period or two long would
        // otherwise show a lone stub, or one dash that looks like a visible edge.
        auto dashed = [&](int x1, int y1, int x2, int y2) {
            const double measured = x1 == x2 ? std::fabs(double(y2) - y1) : std::fabs(double(x2) - x1);
            const double dashes = std::max(2.0, std::ceil((measured / (step / 2.0) + 1.0) / 2.0));
            const double fitted = std::round(2.0 * measured / (2.0 * dashes - 1.0));
            DrawDashedLine(hidden, x1, y1, x2, y2, std::clamp(int(fitted), 2, step), BuildView());
        };
        dashed(TruncToInt(L + w4), TruncToInt(T), TruncToInt(L + w4), TruncToInt(B - h4));
        dashed(TruncToInt(L + w4), TruncToInt(B - h4), TruncToInt(R), TruncToInt(B - h4));
        dashed(TruncToInt(L + w4), TruncToInt(B - h4), TruncToInt(L), TruncToInt(B));
        AddClosedFigures(path, hidden);
        const QPointF top[] = {{L + w4, T}, {R, T}, {R - w4, T + h4}, {L, T + h4}};
        const QPointF front[] = {{L, T + h4}, {R - w4, T + h4}, {R - w4, B}, {L, B}};
        const QPointF side[] = {{R - w4, T + h4}, {R, T}, {R, B - h4}, {R - w4, B}};
        for (const QPointF* face : {top, front, side}) {
            path.StartFigure();
            path.AddLines(face, 4);
            path.CloseFigure();
        }
        break;
    }
    case Cone: {
        const double h4 = double(H / 4), h8 = double(H / 8);
        if (EdgeOn(W, H)) {
            path.AddEllipse(QRectF(L, T, double(W), double(H)));
            break;
        }
        AddDashedEllipse(path, QRectF(L, B - h4, double(W), h4), TruncToInt(4.0 * double(penWidth_)), BuildView());
        const QPointF apex(L + double(W / 2), T);
        path.StartFigure();
        path.AddLine(apex, QPointF(L, B - h8));
        path.AddLine(apex, QPointF(R, B - h8));
        break;
    }
    case Cylinder: {
        const double h4 = double(H / 4), h8 = double(H / 8);
        if (EdgeOn(W, H)) {
            path.AddEllipse(QRectF(L, T, double(W), double(H)));
            break;
        }
        path.AddEllipse(QRectF(L, T, double(W), h4));
        AddDashedEllipse(path, QRectF(L, B - h4, double(W), h4), TruncToInt(4.0 * double(penWidth_)), BuildView());
        // Each side is a figure of its own, so no line joins the two.
        path.StartFigure();
        path.AddLine(QPointF(L, T + h8), QPointF(L, B - h8));
        path.StartFigure();
        path.AddLine(QPointF(R, T + h8), QPointF(R, B - h8));
        break;
    }
    default:
        break;
    }
}

QPainterPath PenNode_FixFigure::OutlinePath()
{
    PathBuilder builder;
    BuildPath(builder);
    return matrix_->toQTransform().map(builder.path());
}

void PenNode_FixFigure::DrawOutlineAndFills(QPainter& dc, const QPainterPath& path)
{
    // The solids' faces meet at sharp corners, and their dashes and contiguous pieces are
    // figures of their own: mitred, a wide pen would draw spikes and notches.
    const bool solid = kind_ == Cube || kind_ == Cone || kind_ == Cylinder;
    DrawOutlineAndFill(dc, path, TransformedFrame().boundingRect(), color_, penWidth_, fillColor_, fillImage_.get(),
                       solid ? Qt::RoundJoin : Qt::MiterJoin);
}

namespace {
thread_local std::optional<DashView> tBuildView;
}

const DashView* PenNode_FixFigure::BuildView() const
{
    return tBuildView ? &*tBuildView : nullptr;
}

void PenNode_FixFigure::SetBuildView(std::optional<DashView> view)
{
    tBuildView = std::move(view);
}

std::optional<DashView> PenNode_FixFigure::ViewOn(const QPainter& dc) const
{
    const std::optional<QRectF> visible = drawing::VisibleArea(dc);
    if (!visible)
        return std::nullopt;
    const double pen = std::isfinite(penWidth_) ? std::clamp(double(penWidth_), 1.0, 1.0e4) : 1.0;
    const double margin = 10.0 * pen + 10.0;
    const QRectF device = dc.combinedTransform().mapRect(*visible);
    return DashView{matrix_->toQTransform() * dc.combinedTransform(), device.adjusted(-margin, -margin, margin, margin)};
}

void PenNode_FixFigure::SettleBounds()
{
    // A view of no area: pieces of dashed lines are built only where they show.
    SetBuildView(DashView{QTransform(), QRectF()});
    PathBuilder builder;
    BuildPath(builder);
    SetBuildView(std::nullopt);
}

void PenNode_FixFigure::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    DrawWithSelection(dc, SelectionLayer::OnTop, [&] {
        // Stored geometry may put the outline far beyond the page: dashed pieces are built
        // only where they show.
        SetBuildView(ViewOn(dc));
        const QPainterPath outline = OutlinePath();
        SetBuildView(std::nullopt);
        DrawOutlineAndFills(dc, outline);
    });
}

void PenNode_FixFigure::Save(DataStream& ds)
{
    PenNode::Save(ds);
    SaveKindAndFill(ds, kind_, fillColor_, fillImage_.get());
}

void PenNode_FixFigure::Load(DataStream& ds)
{
    PenNode::Load(ds);
    LoadKindAndFill(ds, kind_, fillColor_, fillImage_);
}
