// Fixed figures and arcs dragged out thinner than the margin their outline keeps: every kind
// still draws, within its box, is hit where it shows and comes back from its record the
// same. Figures of ordinary size build the outline they always built.

#include "FigureSupport.h"

#include "DrawingAdapter.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeTriFigure.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cmath>
#include <functional>
#include <string>

using namespace figtest;

namespace thinfigures {

struct Kind {
    const char* name;
    bool arc;   // an arc-and-angle kind, else a fixed figure's
    int kind;
};

const Kind kKinds[] = {
    {"ellipse", false, 0}, {"circle", false, 1}, {"rounded rectangle", false, 2},
    {"cube", false, 3},    {"cone", false, 4},   {"cylinder", false, 5},
    {"arc", true, 0},      {"sector", true, 1},  {"angle", true, 2},
};

std::unique_ptr<PenNode_FixFigure> Make(const Kind& k, const QRect& box, float pen = 2.0f)
{
    std::unique_ptr<PenNode_FixFigure> n;
    if (k.arc)
        n = std::make_unique<PenNode_ArcAndAngle>();
    else
        n = std::make_unique<PenNode_FixFigure>();
    SetInt(*n, 13, k.kind);
    SetRect(*n, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    n->SetPenWidth(pen);
    return n;
}

QRect Bounds(const PenNode& n)
{
    const RectXYWH b = n.GetBounds();
    return QRect(b.X, b.Y, b.Width, b.Height);
}

// The smallest rectangle holding every pixel that is not white; null on a blank canvas.
QRect InkExtent(const QImage& img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!IsWhite(img, x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Draws the figure alone: ink shows, none of it beyond the figure's box by more than half the
// pen and a pixel of smoothing. The ink's extent.
QRect InkWithinBoxAndPen(PenNode& n, float pen)
{
    QImage canvas = Canvas(500, 500);
    DrawOn(canvas, n);
    const QRect ink = InkExtent(canvas);
    EXPECT_FALSE(ink.isNull()) << "nothing drawn";
    const int reach = int(std::ceil(pen / 2.0)) + 1;
    const QRect drawn = Bounds(n);
    EXPECT_TRUE(drawn.adjusted(-reach, -reach, reach, reach).contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " around " << drawn.x()
        << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    return ink;
}

// The built outline and the bounds it leaves, every coordinate exact, as a short hash.
std::string Fingerprint(PenNode_FixFigure& n)
{
    const QPainterPath p = n.OutlinePath();
    QByteArray text;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        text += QByteArray::number(int(e.type)) + ' ' + QByteArray::number(e.x, 'g', 17) + ' ' +
                QByteArray::number(e.y, 'g', 17) + ';';
    }
    const RectXYWH b = n.GetBounds();
    text += QByteArray::number(b.X) + ' ' + QByteArray::number(b.Y) + ' ' + QByteArray::number(b.Width) + ' ' +
            QByteArray::number(b.Height);
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12).toStdString();
}

} // namespace thinfigures

using namespace thinfigures;

// Every kind in a box thinner than its margins either way, and in the smallest boxes a drag
// keeps: ink shows, and none of it lies beyond the box (the circle and the arcs square
// theirs) by more than half the pen and a pixel of smoothing.
TEST(ThinFigures, EveryKindDrawsWithinItsBox)
{
    const QRect boxes[] = {
        QRect(60, 200, 300, 6), QRect(200, 60, 6, 300), QRect(60, 200, 300, 1), QRect(200, 60, 1, 300),
        QRect(60, 200, 300, 9), QRect(60, 200, 300, 10), QRect(200, 60, 10, 300), QRect(200, 200, 10, 10),
        QRect(200, 200, 11, 11), QRect(200, 200, 12, 12), QRect(200, 200, 13, 4), QRect(200, 200, 10, 3),
        QRect(200, 200, 4, 4),
    };
    for (const Kind& k : kKinds) {
        for (const QRect& box : boxes) {
            SCOPED_TRACE(testing::Message() << k.name << " in " << box.width() << " x " << box.height());
            for (float pen : {1.0f, 2.0f, 6.0f}) {
                SCOPED_TRACE(testing::Message() << "pen " << pen);
                auto n = Make(k, box, pen);
                const QRect ink = InkWithinBoxAndPen(*n, pen);
                const QRect drawn = Bounds(*n);
                // A figure, not a dot: the ink runs along the box's long side.
                EXPECT_GE(std::max(ink.width(), ink.height()), (std::max(drawn.width(), drawn.height()) - 10) / 3);
            }
        }
    }
}

// A box figure dragged out flat or narrow is a line along its whole box, as the ellipse is:
// ink in every stretch of ten pixels along it, not marks at its ends only.
TEST(ThinFigures, FlatFiguresDrawAlongTheirWholeBox)
{
    const QRect boxes[] = {QRect(60, 200, 300, 1), QRect(60, 200, 300, 2), QRect(60, 200, 300, 3),
                           QRect(60, 200, 300, 11), QRect(200, 60, 1, 300), QRect(200, 60, 2, 300)};
    for (const Kind& k : kKinds) {
        // The circle and the arcs square their box: not flat.
        if (k.arc || k.kind == 1)
            continue;
        for (const QRect& box : boxes) {
            for (float pen : {1.0f, 2.0f}) {
                SCOPED_TRACE(testing::Message() << k.name << " in " << box.width() << " x " << box.height() << ", pen " << pen);
                auto n = Make(k, box, pen);
                QImage canvas = Canvas(500, 500);
                DrawOn(canvas, *n);
                const bool wide = box.width() > box.height();
                // The outline keeps five pixels off the box's ends.
                for (int at = 10; at + 10 <= 300; at += 10) {
                    const QRect stretch = wide ? QRect(box.left() + at - 5, box.top() - 3, 10, box.height() + 6)
                                               : QRect(box.left() - 3, box.top() + at - 5, box.width() + 6, 10);
                    EXPECT_GT(InkIn(canvas, stretch), 0) << "nothing drawn " << at << " pixels along";
                }
                const int reach = int(std::ceil(pen / 2.0)) + 1;
                const QRect ink = InkExtent(canvas);
                EXPECT_TRUE(box.adjusted(-reach, -reach, reach, reach).contains(ink))
                    << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
            }
        }
    }
}

// Small figures under wide pens (a box narrower than ten pens): their sharp corners are not
// mitred out past the box (a sector in a 12 pixel box with pen 20 threw a spike 37 pixels
// out). Every fixed figure, arc in several openings and polygon figure keeps its ink within
// the box grown by half the pen and a pixel of smoothing.
TEST(ThinFigures, SmallFiguresUnderWidePensKeepTheirInkWithinTheBoxAndThePen)
{
    struct Figure {
        std::string name;
        std::function<std::unique_ptr<PenNode>(const QRect&, float)> make;
    };
    std::vector<Figure> figures;
    for (const Kind& k : kKinds) {
        if (!k.arc) {
            figures.push_back({k.name, [k](const QRect& box, float pen) -> std::unique_ptr<PenNode> { return Make(k, box, pen); }});
            continue;
        }
        for (const auto& [start, end] : {std::pair{0.0f, 90.0f}, std::pair{350.0f, 10.0f}, std::pair{-45.0f, 200.0f},
                                         std::pair{30.0f, 50.0f}}) {
            figures.push_back({std::string(k.name) + " " + std::to_string(int(start)) + " to " + std::to_string(int(end)),
                               [k, start, end](const QRect& box, float pen) -> std::unique_ptr<PenNode> {
                                   auto n = Make(k, box, pen);
                                   static_cast<PenNode_ArcAndAngle&>(*n).SetAngles(start, end);
                                   return n;
                               }});
        }
    }
    for (int kind = 0; kind <= 9; ++kind) {
        figures.push_back({"polygon figure " + std::to_string(kind), [kind](const QRect& box, float pen) -> std::unique_ptr<PenNode> {
                               auto n = std::make_unique<PenNode_TriFigure>();
                               SetInt(*n, 13, kind);
                               SetRect(*n, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
                               n->SetPenWidth(pen);
                               return n;
                           }});
    }
    const QRect boxes[] = {QRect(200, 200, 12, 12), QRect(200, 200, 20, 20), QRect(200, 200, 40, 40),
                           QRect(200, 200, 60, 14)};
    for (const Figure& f : figures) {
        for (const QRect& box : boxes) {
            for (float pen : {8.0f, 12.0f, 20.0f}) {
                SCOPED_TRACE(testing::Message() << f.name << " in " << box.width() << " x " << box.height() << ", pen " << pen);
                auto n = f.make(box, pen);
                InkWithinBoxAndPen(*n, pen);
            }
        }
    }
}

// Outlines of ordinary boxes, more than 10 pixels either way (more than 13 for the arcs,
// whose arms would otherwise end on the vertex), are built point for point as they were
// before thin boxes drew: the same outline is the same pixels.
TEST(ThinFigures, OrdinaryBoxesBuildTheOutlineTheyAlwaysBuilt)
{
    const QRect boxes[] = {
        QRect(37, 23, 200, 150), QRect(37, 23, 150, 200), QRect(0, 0, 100, 100),
        QRect(5, 7, 300, 11),    QRect(5, 7, 11, 300),    QRect(-40, 9, 12, 12),
        QRect(-40, 9, 14, 14),
    };
    const struct {
        const char* prints[std::size(boxes)];
    } expected[std::size(kKinds)] = {
        {{"d452caec3666", "d9201c279b1d", "8d0293d3044a", "1cb2c0722a84", "7abfcb7d286b", "c34e029cba72", "228c2c8db4b2"}},
        {{"c0e3d8b0051c", "c0e3d8b0051c", "8d0293d3044a", "a4101113d753", "a4101113d753", "c34e029cba72", "228c2c8db4b2"}},
        {{"7e94cc957d2c", "84f8f8e499eb", "fe547eac9cbb", "2775ca95314f", "c2aa183e305b", "59a0bb219ac3", "1ff9bb388368"}},
        {{"7f61949120d1", "be6e4fb794f3", "8bebf22e8b97", "6be1e1a35b7f", "cbbcdd629c2a", "1e771ffd58d1", "a300d8399712"}},
        // A cone or cylinder whose outline box (the box less its margins) is under 4 pixels
        // high or wide is drawn edge on, as the ellipse of that box.
        {{"7a99290e75f9", "125cb3a44bad", "ec677e1fbb8e", "1cb2c0722a84", "7abfcb7d286b", "c34e029cba72", "873e6dbb7ca4"}},
        {{"41b09da46570", "b34e02d90e30", "cc2ba9e13a74", "1cb2c0722a84", "7abfcb7d286b", "c34e029cba72", "1c55834f91fc"}},
        {{"a9363e665191", "a9363e665191", "eda201c28fb3", "db3bc91f3e59", "db3bc91f3e59", nullptr, "4360d1d8ec47"}},
        {{"7df5280786a9", "7df5280786a9", "487f1d8a9676", "69ef54b90b4d", "69ef54b90b4d", nullptr, "c7ae681736cb"}},
        {{"f4d9092bf73f", "f4d9092bf73f", "f37cc10decd6", "d0717a7e069e", "d0717a7e069e", nullptr, "6edaa12dd1dd"}},
    };
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        for (size_t b = 0; b < std::size(boxes); ++b) {
            // Arcs in a square of 11 to 13 are drawn in the box itself now.
            if (!expected[k].prints[b])
                continue;
            SCOPED_TRACE(testing::Message() << kKinds[k].name << " in box " << b);
            auto n = Make(kKinds[k], boxes[b]);
            EXPECT_EQ(Fingerprint(*n), expected[k].prints[b]);
        }
    }
    // The solids' dashes follow the pen; arcs turn either way.
    const struct {
        Kind kind;
        float pen;
        float start, end;
        const char* print;
    } others[] = {
        {kKinds[3], 7.0f, 0, 0, "de80729ef360"},
        {kKinds[4], 7.0f, 0, 0, "5df6a8a6efa4"},
        {kKinds[5], 7.0f, 0, 0, "a770ae070f5d"},
        {kKinds[6], 2.0f, 350, 10, "8b7a2e692b51"},
        {kKinds[7], 2.0f, 350, 10, "09b788603250"},
        {kKinds[8], 2.0f, -45, 200, "6683bb85514b"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.kind.name);
        auto n = Make(o.kind, boxes[0], o.pen);
        if (auto* arc = dynamic_cast<PenNode_ArcAndAngle*>(n.get()))
            arc->SetAngles(o.start, o.end);
        EXPECT_EQ(Fingerprint(*n), o.print);
    }
}

// A thin figure is hit on its ink and as far beside it as an ordinary figure's box reaches
// past its outline, turned with the figure; figures of ordinary size only within their box.
TEST(ThinFigures, AreHitWhereTheyShow)
{
    const struct {
        const char* name;
        QRect box;
        int turn;   // degrees about the box's centre
        QPoint at;
        bool hit;
    } cases[] = {
        {"on a flat ellipse", QRect(100, 200, 300, 6), 0, {250, 200}, true},
        {"just above it", QRect(100, 200, 300, 6), 0, {250, 196}, true},
        {"just below it", QRect(100, 200, 300, 6), 0, {250, 210}, true},
        {"farther above", QRect(100, 200, 300, 6), 0, {250, 193}, false},
        {"beyond its end", QRect(100, 200, 300, 6), 0, {85, 203}, false},
        {"beside a line-thin one", QRect(100, 200, 300, 1), 0, {250, 197}, true},
        {"beside a tall one", QRect(200, 100, 6, 300), 0, {209, 250}, true},
        {"beside a turned one", QRect(100, 200, 300, 6), 90, {254, 100}, true},
        {"where it lay before it turned", QRect(100, 200, 300, 6), 90, {120, 196}, false},
        {"above an ordinary ellipse", QRect(100, 200, 200, 150), 0, {200, 197}, false},
        {"inside an ordinary ellipse's box", QRect(100, 200, 200, 150), 0, {102, 202}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Make(kKinds[0], c.box);
        if (c.turn)
            n->Rotate(float(c.turn));
        EXPECT_EQ(n->HitTest(c.at.x(), c.at.y()), c.hit ? 1 : 0);
        EXPECT_EQ(n->GetState(), c.hit ? StateSelected : StateNormal);
        EXPECT_EQ(n->HitTestHandle(c.at.x(), c.at.y()), c.hit ? int(HandleBody) : int(HandleNone));
    }
    // A hidden thin figure is never hit.
    auto hidden = Make(kKinds[0], QRect(100, 200, 300, 6));
    hidden->SetState(StateHidden);
    EXPECT_EQ(hidden->HitTest(250, 197), 0);
    EXPECT_EQ(hidden->HitTestHandle(250, 197), int(HandleNone));
}

// The angle handles of an arc dragged out thin sit on the ends it draws.
TEST(ThinFigures, ArcHandlesSitOnTheDrawnEnds)
{
    for (int kind : {0, 1, 2}) {
        for (const QRect& box : {QRect(100, 100, 300, 6), QRect(100, 100, 6, 300), QRect(100, 100, 8, 8)}) {
            SCOPED_TRACE(testing::Message() << kKinds[6 + kind].name << " in " << box.width() << " x " << box.height());
            auto made = Make(kKinds[6 + kind], box);
            auto& n = static_cast<PenNode_ArcAndAngle&>(*made);
            QImage canvas = Canvas(500, 500);
            DrawOn(canvas, n);
            QPointF s, e, v;
            ASSERT_TRUE(n.GetHandlePoints(s, e, v));
            for (QPointF p : {s, e})
                EXPECT_GT(InkIn(canvas, QRect(p.toPoint() - QPoint(2, 2), QSize(5, 5))), 0) << p.x() << "," << p.y();
            EXPECT_EQ(n.HitTestHandle(int(s.x()), int(s.y())), 101);
            // In a small square the start handle covers the end: it is tested first.
            if (std::hypot(e.x() - s.x(), e.y() - s.y()) > PenNode_ArcAndAngle::kAngleHandleSize * 1.5)
                EXPECT_EQ(n.HitTestHandle(int(e.x()), int(e.y())), 102);
        }
    }
}

// A thin figure saved and opened again draws the same pixels.
TEST(ThinFigures, DrawTheSameAfterTheirRecord)
{
    for (const Kind& k : kKinds) {
        for (const QRect& box : {QRect(60, 200, 300, 6), QRect(200, 60, 6, 300), QRect(60, 200, 300, 1)}) {
            SCOPED_TRACE(testing::Message() << k.name << " in " << box.width() << " x " << box.height());
            auto n = Make(k, box);
            auto loaded = Reload(SavedBytes(n.get()));
            ASSERT_TRUE(loaded);
            QImage before = Canvas(500, 500), after = Canvas(500, 500);
            DrawOn(before, *n);
            DrawOn(after, *loaded);
            EXPECT_GT(InkIn(after, after.rect()), 0);
            EXPECT_EQ(after, before);
        }
    }
}
