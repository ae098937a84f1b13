// The object base and the stroke kinds: defaults, factory, identity, equality, hit
// tests, handles, transforms, gestures and properties.

#include "TestHost.h"

#include "Clock.h"
#include "PenNodeCurve.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Builds an object of the given kind from two points and recomputes its bounds, so the hit tests
// and transforms below see a real rectangle.
std::unique_ptr<PenNode> Box(int tag, int x1, int y1, int x2, int y2)
{
    auto n = CreatePenNode(tag);
    n->AddPointXY(x1, y1, 1, 0);
    n->AddPointXY(x2, y2, 1, 0);
    n->RecalcBounds();
    return n;
}

// An object whose bounds are exactly (l, t, r, b).
std::unique_ptr<PenNode> Frame(int l, int t, int r, int b)
{
    // The points are inset by 5 because bounds reach 5 past the points on every side (see
    // BoundsFollowThePoints). For example, Frame(100, 100, 200, 180) puts points at (105, 105) and
    // (195, 175), giving bounds 100..200 by 100..180.
    auto n = Box(PenNodeType::Curve, l + 5, t + 5, r - 5, b - 5);
    return n;
}

} // namespace

TEST(ObjectDefaults, EveryKindStartsWithItsDefaults)
{
    // Each row pairs a kind's tag with its expected default pen width: tag 4 starts at 1.0, tags 5
    // and 6 at 5.0, and the rest at 2.0.
    struct Case {
        int tag;
        float width;
    } cases[] = {{0, 2.0f}, {1, 2.0f}, {2, 2.0f}, {3, 2.0f}, {4, 1.0f}, {5, 5.0f}, {6, 5.0f}, {31, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto n = CreatePenNode(c.tag);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->GetType(), c.tag);
        EXPECT_EQ(n->GetPenWidth(), c.width);
        EXPECT_EQ(n->GetColor(), Color(255, 255, 0, 0));
        EXPECT_EQ(n->GetState(), 0);
        EXPECT_EQ(n->GetLock(), 0);
        EXPECT_TRUE(n->GetMatrix().IsIdentity());
        EXPECT_TRUE(n->GetLink().isEmpty());
        // Dash and cap defaults are checked only for kinds that derive from PenNode_Curve. For
        // other kinds the dynamic_cast yields null and the block is skipped.
        if (auto* curve = dynamic_cast<PenNode_Curve*>(n.get())) {
            EXPECT_EQ(curve->GetDashKind(), 1);
            EXPECT_EQ(curve->GetCapKind(), 0);
        }
    }
    // The semitransparent kind (tag 3) keeps its own alpha field, starting at 100, separate from
    // the colour checked above.
    EXPECT_EQ(static_cast<PenNode_Semitransparent*>(CreatePenNode(3).get())->GetAlphaField(), 100);
}

TEST(ObjectFactory, MakesTheStrokeKindsAndNothingForReservedTags)
{
    // Tags in neither set are not checked for presence, only for carrying their own tag when an
    // object is made.
    const std::set<int> strokes = {0, 1, 2, 3, 4, 5, 6, 31};
    const std::set<int> reserved = {-5, -1, 21, 22, 23, 24, 25, 26, 27, 29, 37, 40, 1000};
    for (int tag = -5; tag <= 40; ++tag) {
        SCOPED_TRACE(tag);
        auto n = CreatePenNode(tag);
        if (strokes.count(tag))
            EXPECT_TRUE(n);
        if (reserved.count(tag))
            EXPECT_FALSE(n);
        if (n)
            EXPECT_EQ(n->GetType(), tag);   // every kind made carries its own tag
    }
    // 1000 lies outside the loop's range of -5..40, so it is checked on its own.
    EXPECT_FALSE(CreatePenNode(1000));
}

TEST(ObjectFactory, RegistersNewKindsOnceAndOnlyInRange)
{
    // All three registrations are expected to fail: tag 1 already has a kind, and 37 and -1 are
    // tags the test treats as out of range.
    EXPECT_FALSE(RegisterPenNodeKind(1, [] { return std::make_unique<PenNode>(); }));
    EXPECT_FALSE(RegisterPenNodeKind(37, [] { return std::make_unique<PenNode>(); }));
    EXPECT_FALSE(RegisterPenNodeKind(-1, [] { return std::make_unique<PenNode>(); }));
}

TEST(ObjectIdentity, ObjectsMadeInOneMillisecondGetDistinctIds)
{
    // Freezing the tick source at 5000 makes all three creations see the same millisecond. Their
    // ids must still come out consecutive, even across kinds (c is tag 0).
    SetTickSource([] { return 5000u; });
    auto a = CreatePenNode(1);
    auto b = CreatePenNode(1);
    auto c = CreatePenNode(0);
    // Resetting to nullptr keeps the frozen clock from leaking into later tests.
    SetTickSource(nullptr);
    EXPECT_EQ(b->GetCreationTick(), a->GetCreationTick() + 1);
    EXPECT_EQ(c->GetCreationTick(), a->GetCreationTick() + 2);
    // A clone keeps the original's creation tick instead of taking a new one.
    EXPECT_EQ(a->Clone()->GetCreationTick(), a->GetCreationTick());
}

// Each case changes only the clone, and the third column says whether IsEqual still returns 1.
// Point positions, bounds, creation tick and dash kind are ignored. Point count, matrix, alpha,
// width, state, lock, link and figure flags are compared.
TEST(ObjectEquality, CloneComparesOnlyTheListedFields)
{
    struct Case {
        const char* name;
        std::function<void(PenNode&)> change;
        int equal;
    };
    const Case cases[] = {
        {"unchanged clone", [](PenNode&) {}, 1},
        {"translated", [](PenNode& n) { n.Translate(1, 0); }, 0},
        {"point moved, same count", [](PenNode& n) { n.Points()[0].x += 30; }, 1},
        {"point added", [](PenNode& n) { n.AddPointXY(1, 1, 1, 0); }, 0},
        {"bounds changed", [](PenNode& n) { n.SetBounds(RectLTRB(0, 0, 1, 1)); }, 1},
        {"colour alpha", [](PenNode& n) { n.SetAlpha(9); }, 0},
        {"width", [](PenNode& n) { n.SetPenWidth(2.5f); }, 0},
        {"state", [](PenNode& n) { n.SetState(1); }, 0},
        {"lock", [](PenNode& n) { n.SetLock(1); }, 0},
        {"link case", [](PenNode& n) { n.SetLink("A"); }, 0},
        {"figure flags", [](PenNode& n) { n.SetFigureFlags(2); }, 0},
        {"creation tick", [](PenNode& n) { n.SetCreationTick(1); }, 1},
        {"dash kind (not compared)", [](PenNode& n) { static_cast<PenNode_Curve&>(n).SetDashKind(4); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto orig = Box(PenNodeType::Curve, 10, 10, 50, 40);
        // The link is lowercase "a", so the "link case" row, which sets "A", shows that links are
        // compared case-sensitively.
        orig->SetLink("a");
        auto clone = orig->Clone();
        // Clone must keep the dynamic type, or the static_cast in the dash-kind row would be
        // invalid.
        EXPECT_EQ(dynamic_cast<PenNode_Curve*>(clone.get()) != nullptr, true);
        c.change(*clone);
        EXPECT_EQ(orig->IsEqual(clone.get()), c.equal);
    }
}

// Bounds are the points' box grown by 5 on each side. For example, x 100..200 and y 100..150 give
// left 95, top 95, width 110 and height 60.
TEST(ObjectPoints, BoundsFollowThePoints)
{
    struct Case {
        std::vector<PointI> pts;
        RectXYWH bounds;
    } cases[] = {
        {{{100, 100}, {200, 150}}, {95, 95, 110, 60}},
        // Beyond a small screen and at negative positions the bounds still fit.
        {{{3000, 2000}, {3100, 2100}}, {2995, 1995, 110, 110}},
        {{{-40, -20}, {-10, -5}}, {-45, -25, 40, 25}},
    };
    // A 1024 by 768 screen puts the second case beyond the screen; it is reset to an empty size at
    // the end.
    SetScreenSizeForTests(QSize(1024, 768));
    for (const Case& c : cases) {
        auto n = CreatePenNode(1);
        for (PointI p : c.pts)
            n->AddPointXY(p.x, p.y, 1, 0);
        n->RecalcBounds();
        EXPECT_EQ(n->GetBounds(), c.bounds);
    }
    // With no points, RecalcBounds must leave the bounds it was given: LTRB(1, 2, 3, 4) reads back
    // as XYWH(1, 2, 2, 2).
    auto empty = CreatePenNode(1);
    empty->SetBounds(RectLTRB(1, 2, 3, 4));
    empty->RecalcBounds();
    EXPECT_EQ(empty->GetBounds(), RectXYWH(1, 2, 2, 2));
    SetScreenSizeForTests(QSize());
}

// The second point repeats the first, as a tap would. After the third point is added the count
// stays 3 and index 1 ends with y 11, so the stroke still has a segment of nonzero length.
TEST(ObjectPoints, ATapStillMakesASegment)
{
    auto n = CreatePenNode(1);
    n->AddPointXY(10, 10, 1, 0);
    n->AddPointXY(10, 10, 1, 0);
    n->AddPointXY(10, 11, 1, 0);
    ASSERT_EQ(n->GetPointCount(), 3);
    EXPECT_EQ(n->GetPoints()[1].y, 11);
    EXPECT_EQ(n->GetPoints()[2].y, 11);   // only the second point moves
    EXPECT_EQ(n->GetLastPoint(), PointI(10, 11));
    // An object with no points reports (0, 0) as its last point.
    EXPECT_EQ(CreatePenNode(1)->GetLastPoint(), PointI(0, 0));
}

// The stateAfter column shows that a successful HitTest or HitTestRect sets state 1. State 2
// blocks every probe and is left unchanged. Handle probes never change the state.
TEST(ObjectHitTests, PointsRectanglesAndHandles)
{
    struct Case {
        const char* name;
        int state;
        std::function<int(PenNode&)> probe;
        int expected;
        int stateAfter;
    };
    // Bounds 100,100 .. 200,180.
    const Case cases[] = {
        {"inside", 0, [](PenNode& n) { return n.HitTest(150, 150); }, 1, 1},
        {"outside", 0, [](PenNode& n) { return n.HitTest(250, 150); }, 0, 0},
        {"hidden inside", 2, [](PenNode& n) { return n.HitTest(150, 150); }, 0, 2},
        {"rect around", 0, [](PenNode& n) { return n.HitTestRect(RectLTRB(90, 90, 210, 190)); }, 1, 1},
        {"rect right edge equal", 0, [](PenNode& n) { return n.HitTestRect(RectLTRB(90, 90, 200, 190)); }, 0, 0},
        {"rect hidden", 2, [](PenNode& n) { return n.HitTestRect(RectLTRB(0, 0, 500, 500)); }, 0, 2},
        {"handle: body", 0, [](PenNode& n) { return n.HitTestHandle(150, 150); }, 2, 0},
        {"handle: menu at top right", 0, [](PenNode& n) { return n.HitTestHandle(200, 100); }, 3, 0},
        {"handle: scale at bottom right", 0, [](PenNode& n) { return n.HitTestHandle(205, 185); }, 4, 0},
        {"handle: link at bottom left", 0, [](PenNode& n) { return n.HitTestHandle(95, 180); }, 5, 0},
        {"handle: rotate above top", 0, [](PenNode& n) { return n.HitTestHandle(150, 80); }, 1, 0},
        {"handle: nothing", 0, [](PenNode& n) { return n.HitTestHandle(300, 300); }, 0, 0},
        {"handle: hidden", 2, [](PenNode& n) { return n.HitTestHandle(150, 150); }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Frame(100, 100, 200, 180);
        n->SetLock(1);   // handles are hit-tested on locked objects too
        n->SetState(c.state);
        EXPECT_EQ(c.probe(*n), c.expected);
        EXPECT_EQ(n->GetState(), c.stateAfter);
    }
}

// The rotate handle sits 20 px beyond the top edge and turns with the object about its centre
// (150, 140). At 0° it is at (150, 80), 60 above the centre. A 90° turn carries that offset to
// (210, 140), and 180° to (150, 200).
TEST(ObjectHandles, RotateHandleLiesOutsideTheTopEdgeWhereverTheObjectTurns)
{
    struct Case {
        float angle;
        QPointF centre;
    } cases[] = {{0, {150, 80}}, {90, {210, 140}}, {180, {150, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto n = Frame(100, 100, 200, 180);
        n->Rotate(c.angle);
        RectLTRB r;
        n->GetRotateHandleRect(r, 20, 20);
        EXPECT_NEAR((r.left + r.right) / 2.0, c.centre.x(), 1.5);
        EXPECT_NEAR((r.top + r.bottom) / 2.0, c.centre.y(), 1.5);
        // The handle keeps the requested 20 px width however the object is turned.
        EXPECT_EQ(r.Width(), 20);
    }
}

// OnHandleClick picks the handle, and DragHandle then reports at most one TransformReport to the
// owner. The expected scale ratios match drag distances from the frame's top-left corner: 100 to
// 200 gives 2.0, and 28 to 40 gives 1.4286. The shrink to 10 on a 28 px object is not reported at
// all.
TEST(ObjectHandles, ClicksAndDragsReportToTheOwner)
{
    struct Case {
        const char* name;
        int code;
        RectLTRB frame;
        int x1, y1, x2, y2;
        bool reported;
        int kind;
        float value;   // dx, ratio or angle
    };
    const Case cases[] = {
        {"move", 2, {100, 100, 200, 180}, 10, 10, 40, 30, true, 2, 30.0f},
        {"rotate a quarter turn", 1, {100, 100, 200, 200}, 200, 100, 200, 200, true, 1, 90.0f},
        {"scale outwards", 4, {100, 100, 200, 200}, 200, 200, 300, 300, true, 4, 2.0f},
        {"small object not shrunk", 4, {100, 100, 128, 128}, 128, 128, 110, 110, false, 0, 0},
        {"small object grows", 4, {100, 100, 128, 128}, 128, 128, 140, 140, true, 4, 1.4285715f},
        {"menu code does not drag", 3, {100, 100, 200, 180}, 0, 0, 10, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        auto n = Frame(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        n->SetOwner(&host, 1);
        n->OnHandleClick(c.code);
        n->DragHandle(c.x1, c.y1, c.x2, c.y2);
        // An ASSERT rather than an EXPECT, so that transforms[0] below is only read when a report
        // exists.
        ASSERT_EQ(host.transforms.size(), c.reported ? 1u : 0u);
        if (!c.reported)
            continue;
        const TransformReport& r = host.transforms[0];
        EXPECT_EQ(r.kind, c.kind);
        // The move row drags from (10, 10) to (40, 30), hence dx 30 and dy 20.
        if (c.kind == 2) {
            EXPECT_EQ(r.dx, 30.0f);
            EXPECT_EQ(r.dy, 20.0f);
        } else if (c.kind == 4) {
            EXPECT_NEAR(r.sx, c.value, 1e-4);
            EXPECT_EQ(r.sx, r.sy);
        } else {
            EXPECT_NEAR(r.angle, c.value, 0.01);
        }
    }
}

// Menu and link clicks go to the owner. Before SetOwner, the host's menuAt stays at (-1, -1).
TEST(ObjectHandles, MenuAndLinkClicks)
{
    FakeHost host;
    auto n = Frame(100, 100, 200, 180);
    n->SetLink("/x/y.wav");
    n->OnHandleClick(3);
    EXPECT_EQ(host.menuAt, PointI(-1, -1));   // no owner yet: nothing happens
    n->SetOwner(&host, 1);
    n->OnHandleClick(3);
    // The menu opens at the frame's right edge, 10 below its top.
    EXPECT_EQ(host.menuAt, PointI(200, 110));
    n->OnHandleClick(5);
    ASSERT_EQ(host.links.size(), 1u);
    EXPECT_EQ(host.links[0], "/x/y.wav");
    // A link click leaves handle state 5 until ClearHandleState is called.
    EXPECT_EQ(n->GetHandleState(), 5);
    n->ClearHandleState();
    EXPECT_EQ(n->GetHandleState(), 0);
    // Passing 0 as the second argument detaches the object, so GetOwner returns null.
    n->SetOwner(&host, 0);
    EXPECT_EQ(n->GetOwner(), nullptr);
}

// Each call adds to the object's matrix and is seen only through GetFramePoint. The stored points
// and bounds must not change. Frame index 0 is the top-left corner and 2 the bottom-right.
TEST(ObjectTransforms, AreAppendedAndNeverMoveThePoints)
{
    struct Case {
        const char* name;
        std::function<void(PenNode&)> apply;
        QPointF topLeft;
        QPointF bottomRight;
    };
    // Bounds 100,100 .. 200,200 (centre 150,150).
    const Case cases[] = {
        {"translate", [](PenNode& n) { n.Translate(10, -5); }, {110, 95}, {210, 195}},
        {"scale about centre", [](PenNode& n) { n.Scale(2, 2); }, {50, 50}, {250, 250}},
        {"scale at origin", [](PenNode& n) { n.ScaleAt(0.5f, 0.5f, 0, 0); }, {50, 50}, {100, 100}},
        {"rotate half turn", [](PenNode& n) { n.Rotate(180); }, {200, 200}, {100, 100}},
        {"rotate quarter at corner", [](PenNode& n) { n.RotateAt(90, QPointF(100, 100)); }, {100, 100}, {0, 200}},
        {"translate then scale", [](PenNode& n) { n.Translate(50, 0); n.Scale(2, 1); }, {100, 100}, {300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Frame(100, 100, 200, 200);
        const PointI first(n->GetPoints()[0].x, n->GetPoints()[0].y);
        c.apply(*n);
        QPointF tl, br;
        n->GetFramePoint(tl, 0);
        n->GetFramePoint(br, 2);
        EXPECT_NEAR(tl.x(), c.topLeft.x(), 0.01);
        EXPECT_NEAR(tl.y(), c.topLeft.y(), 0.01);
        EXPECT_NEAR(br.x(), c.bottomRight.x(), 0.01);
        EXPECT_NEAR(br.y(), c.bottomRight.y(), 0.01);
        EXPECT_EQ(PointI(n->GetPoints()[0].x, n->GetPoints()[0].y), first);
        EXPECT_EQ(n->GetBounds(), RectXYWH(100, 100, 100, 100));
    }
    auto n = Frame(100, 100, 200, 200);
    QPointF out;
    // Out-of-range indexes give (0, 0): frame point 7, and point 5 of an object with only two
    // points.
    n->GetFramePoint(out, 7);
    EXPECT_EQ(out, QPointF(0, 0));
    PointI p;
    n->GetTransformedPoint(p, 5);
    EXPECT_EQ(p, PointI(0, 0));
    // A shift of 0.6 turns x 105 into 105.6, which reads back as 106, so transformed points are
    // rounded to the nearest integer, not truncated.
    n->Translate(0.6f, 0);
    n->GetTransformedPoint(p, 0);
    EXPECT_EQ(p, PointI(106, 105));
}

// Gestures apply only to an object in state 1. A step is dropped when the finger-distance ratio is
// too large (200 to 280 gives 1.4, which is ignored, while 200 to 180 gives 0.9, which applies). A
// step is also dropped when both fingers leave the bounds, or when the only finger still inside
// jumps 25 px. A turn of about 4.9°, from (200, 0) to (199, 17), rotates.
TEST(ObjectGestures, StepsBeyondTheLimitsAreIgnored)
{
    struct Case {
        const char* name;
        int begin[4];
        int step[4];
        bool changes;
    };
    // Bounds 0,0 .. 400,400; fingers start at (100,200) and (300,200).
    const Case cases[] = {
        {"one finger jumps 25 px", {100, 200, 300, 200}, {100, 200, 325, 200}, true},
        {"ratio 1.4 scales nothing", {100, 200, 300, 200}, {100, 200, 380, 200}, false},
        {"ratio 0.9 scales", {100, 200, 300, 200}, {100, 200, 280, 200}, true},
        {"5 degree turn rotates", {100, 200, 300, 200}, {100, 200, 299, 217}, true},
        {"both fingers outside", {100, 200, 300, 200}, {500, 500, 600, 600}, false},
        {"only finger 1 inside, jump", {100, 200, 300, 200}, {125, 200, 600, 600}, false},
        {"only finger 1 inside, small", {100, 200, 300, 200}, {110, 205, 600, 600}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Frame(0, 0, 400, 400);
        n->SetState(1);
        n->BeginGesture(c.begin[0], c.begin[1], c.begin[2], c.begin[3]);
        n->Gesture(c.step[0], c.step[1], c.step[2], c.step[3]);
        EXPECT_EQ(!n->GetMatrix().IsIdentity(), c.changes);
    }
    // An unselected object ignores gestures.
    auto n = Frame(0, 0, 400, 400);
    n->BeginGesture(100, 200, 300, 200);
    n->Gesture(110, 205, 310, 205);
    EXPECT_TRUE(n->GetMatrix().IsIdentity());
}

// Finger 2 moving from 300 to 325 makes the ratio 225/200 = 1.125, applied about finger 1, which
// stays put.
TEST(ObjectGestures, AJumpOfOneFingerDoesNotMoveTheObject)
{
    auto n = Frame(0, 0, 400, 400);
    n->SetState(1);
    n->BeginGesture(100, 200, 300, 200);
    n->Gesture(100, 200, 325, 200);   // finger 1 stays: centre is finger 1, ratio 1.125 scales about it
    QPointF p;
    n->GetFramePoint(p, 0);
    // Scaling about (100, 200) keeps finger 1's spot fixed.
    EXPECT_NEAR(n->GetMatrix().Map(QPointF(100, 200)).x(), 100.0, 0.01);
}

// SetProperty takes an id and a list of untyped argument pointers. The wrong number of arguments
// is rejected, and each kind accepts only its own ids, as the table shows case by case.
TEST(ObjectProperties, EachKindTakesItsOwnIds)
{
    int value = 4;
    const RectLTRB rect(1, 2, 11, 22);
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    struct Case {
        int tag;
        int id;
        std::vector<void*> args;
        std::function<bool(PenNode&)> applied;
    };
    auto dash = [](PenNode& n) { return static_cast<PenNode_Curve&>(n).GetDashKind() == 4; };
    auto cap = [](PenNode& n) { return static_cast<PenNode_Curve&>(n).GetCapKind() == 4; };
    // Id 15 sets the bounds from a RectLTRB: (1, 2, 11, 22) reads back as XYWH(1, 2, 10, 20).
    auto bounds = [](PenNode& n) { return n.GetBounds() == RectXYWH(1, 2, 10, 20); };
    auto alpha = [](PenNode& n) { return static_cast<PenNode_Semitransparent&>(n).GetAlphaField() == 4; };
    auto stamp = [](PenNode& n) { return static_cast<PenNode_Object&>(n).GetImage() != nullptr; };
    auto texture = [](PenNode& n) { return static_cast<PenNode_Texture&>(n).GetImage() != nullptr; };
    void* v = &value;
    // The argument list holds non-const void pointers, so the const rectangle needs the cast.
    void* r = const_cast<RectLTRB*>(&rect);
    void* i = &img;
    struct Row {
        Case c;
        bool expected;
    };
    const Row rows[] = {
        {{0, 15, {r}, bounds}, true},
        {{0, 15, {r, r}, bounds}, false},
        {{1, 1, {v}, dash}, true},
        {{1, 2, {v}, cap}, true},
        {{1, 1, {v, v}, dash}, false},
        {{1, 15, {r}, bounds}, true},
        {{31, 1, {v}, dash}, true},
        {{2, 1, {v}, dash}, false},
        {{2, 15, {r}, bounds}, false},
        {{5, 2, {v}, cap}, false},
        {{5, 15, {r}, bounds}, false},
        {{3, 4, {v}, alpha}, true},
        {{3, 15, {r}, bounds}, false},
        {{3, 1, {v}, dash}, false},
        {{4, 5, {i}, stamp}, true},
        {{4, 6, {i}, stamp}, false},
        {{4, 15, {r}, bounds}, false},
        {{6, 6, {i}, texture}, true},
        {{6, 1, {v}, dash}, true},
        {{6, 15, {r}, bounds}, true},
        {{6, 5, {i}, texture}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "tag " << row.c.tag << " id " << row.c.id << " args " << row.c.args.size());
        auto n = CreatePenNode(row.c.tag);
        n->SetProperty(row.c.id, row.c.args);
        EXPECT_EQ(row.c.applied(*n), row.expected);
    }
}

// Kinds 0, 1, 2, 5 and 31 store alpha as the colour's first component. Kind 3 stores it in its
// alpha field and leaves the colour alone. Kinds 4 and 6 write it into their image's pixels.
TEST(ObjectProperties, AlphaGoesWhereEachKindKeepsIt)
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(10, 20, 30, 255));
    img.setPixel(1, 0, qRgba(0, 0, 0, 0));
    for (int tag : {0, 1, 2, 5, 31}) {
        auto n = CreatePenNode(tag);
        n->SetAlpha(7);
        EXPECT_EQ(n->GetColor(), Color(7, 255, 0, 0)) << tag;
    }
    auto semi = CreatePenNode(3);
    semi->SetAlpha(7);
    EXPECT_EQ(semi->GetColor(), Color(255, 255, 0, 0));
    EXPECT_EQ(static_cast<PenNode_Semitransparent*>(semi.get())->GetAlphaField(), 7);

    for (int tag : {4, 6}) {
        auto n = CreatePenNode(tag);
        // The first SetAlpha runs before any image is set, so it must change nothing.
        n->SetAlpha(9);   // without an image nothing happens
        // Id 5 sets the image for tag 4 and id 6 for tag 6, as in EachKindTakesItsOwnIds.
        n->SetProperty(tag == 4 ? 5 : 6, {&img});
        n->SetAlpha(0);
        const QImage* back = tag == 4 ? static_cast<PenNode_Object*>(n.get())->GetImage()
                                      : static_cast<PenNode_Texture*>(n.get())->GetImage();
        // An opaque pixel asked for alpha 0 gets 1, while the fully transparent pixel keeps 0.
        EXPECT_EQ(qAlpha(back->pixel(0, 0)), 1) << tag;   // 0 is written as 1
        EXPECT_EQ(qAlpha(back->pixel(1, 0)), 0) << tag;   // transparent stays so
        EXPECT_EQ(n->GetColor(), Color(255, 255, 0, 0));
    }
}

// The rectangle covers at most the last four points, grown by five pen widths. For example, width
// 2 adds 10, so the single point (10, 10) gives 0..20. In the second case the last four points
// span x 30..100 and y 20..100, giving (20, 10, 110, 110).
TEST(StrokeSegments, BoundsCoverTheLastFourPointsAndFivePenWidths)
{
    struct Case {
        int tag;
        std::vector<PointI> pts;
        float width;
        RectLTRB expected;
    } cases[] = {
        {1, {{10, 10}}, 2.0f, {0, 0, 20, 20}},
        {1, {{0, 0}, {100, 100}, {50, 60}, {40, 45}, {30, 20}}, 2.0f, {20, 10, 110, 110}},
        {1, {{10, 10}, {20, 30}}, 1.5f, {2, 2, 27, 37}},
    };
    for (const Case& c : cases) {
        auto n = CreatePenNode(c.tag);
        n->SetPenWidth(c.width);
        for (PointI p : c.pts)
            n->AddPointXY(p.x, p.y, 1, 0);
        RectLTRB r;
        static_cast<PenNode_Curve*>(n.get())->GetLastSegmentBounds(r);
        EXPECT_EQ(r, c.expected);
    }
    // Stamps widen the rectangle by half the stamp size.
    auto stamp = CreatePenNode(4);
    QImage img(200, 20, QImage::Format_ARGB32);
    img.fill(Qt::red);
    stamp->SetProperty(5, {&img});
    stamp->AddPointXY(100, 100, 1, 0);
    stamp->AddPointXY(110, 100, 1, 0);
    RectLTRB r;
    static_cast<PenNode_Curve*>(stamp.get())->GetLastSegmentBounds(r);
    EXPECT_EQ(r, RectLTRB(95 - 25, 95 - 10, 115 + 25, 105 + 10));
}
