// Apparatus dragged by its handles in the main window while no game runs: what the window
// shows during the drag holds the figure at its new place only, never a stale picture of
// it at the old one.

#include "MainWindowFixture.h"

#include "PageNode.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "xsupport.h"

namespace {

struct DragCase {
    const char* name;
    int tag;                 // which figure: 0 game, 1 physics, 2 chemistry
    QPoint from, to;         // the handle's press and release
    QRect oldPlace;          // clean once the handle has gone
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

// Non-white pixels, as the page is white.
int Inked(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200)
                ++n;
        }
    return n;
}

class ApparatusDrag : public MainWindowTest, public ::testing::WithParamInterface<DragCase> {};

std::unique_ptr<PenNode> Figure(int tag)
{
    std::unique_ptr<PenNode_FixFigure> f;
    if (tag == 0) {
        f = std::make_unique<PenNode_PhyMovement>();
        f->SetFigureRect(100, 100, 500, 500);
    } else if (tag == 1) {
        f = std::make_unique<PenNode_PhysicalFigure>();
        f->SetKind(PenNode_PhysicalFigure::Rheostat);
        f->SetFigureRect(100, 100, 500, 300);
    } else {
        f = std::make_unique<PenNode_ChemicalFigure>();
        f->SetKind(PenNode_ChemicalFigure::Beaker);
        f->SetFigureRect(100, 100, 400, 400);
    }
    f->SetColor(Color(0, 0, 0));
    return f;
}

TEST_P(ApparatusDrag, OldPlaceIsCleanDuringAndAfterTheDrag)
{
    const DragCase c = GetParam();
    const QString lesson = root + QStringLiteral("/docs/apparatus.inkd");
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(Figure(c.tag));
        ASSERT_TRUE(doc.SaveFile(lesson));
    }
    CTessaroDlg& w = Start({lesson});
    w.SetTool(ToolId::Select);
    ASSERT_EQ(ObjectCount(), 1u);
    PenNode* figure = w.GetCurrentPage()->Objects()[0].get();
    Stroke({{250, 250}});
    ASSERT_EQ(figure->GetState(), StateSelected);
    ASSERT_FALSE(w.IsMotionRunning());
    ASSERT_GT(Inked(w.FrontImage(), c.oldPlace), 0) << "nothing drawn where the handle starts";

    w.OnLButtonDown(c.from.x(), c.from.y());
    for (int i = 1; i <= 5; ++i) {
        tick += 10;
        w.OnMouseMove(c.from.x() + (c.to.x() - c.from.x()) * i / 5, c.from.y() + (c.to.y() - c.from.y()) * i / 5);
    }
    EXPECT_EQ(Inked(w.FrontImage(), c.oldPlace), 0) << "a stale picture during the drag";
    tick += 10;
    w.OnLButtonUp(c.to.x(), c.to.y());
    EXPECT_EQ(Inked(w.FrontImage(), c.oldPlace), 0) << "a stale picture after the drag";
    EXPECT_EQ(figure->GetState(), StateSelected);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ApparatusDrag,
    ::testing::Values(
        // The paddle, 64 x 20 around (300, 426), pushed to the left.
        DragCase{"GamePaddle", 0, {300, 426}, {160, 426}, {262, 410, 76, 32}},
        // The right edge pulled in: the old right part of the rheostat goes.
        DragCase{"RheostatRightEdge", 1, {500, 200}, {330, 200}, {420, 150, 60, 100}},
        // The beaker's bottom edge pulled up.
        DragCase{"BeakerBottomEdge", 2, {250, 400}, {250, 250}, {140, 330, 220, 60}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A click on "GO" of a selected game starts it: the ball leaves its place within a second,
// and a second click stops the run with the ball back at its start.
TEST_F(MainWindowTest, GoClickStartsAndStopsTheGame)
{
    const QString lesson = root + QStringLiteral("/docs/game.inkd");
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        auto g = std::make_unique<PenNode_PhyMovement>();
        g->SetFigureRect(0, 0, 400, 400);
        g->Translate(100, 100);
        doc.AddObjectToPage(std::move(g));
        ASSERT_TRUE(doc.SaveFile(lesson));
    }
    CTessaroDlg& w = Start({lesson});
    w.SetTool(ToolId::Select);
    auto* game = dynamic_cast<PenNode_PhyMovement*>(w.GetCurrentPage()->Objects()[0].get());
    ASSERT_NE(game, nullptr);
    Stroke({{250, 250}});
    ASSERT_EQ(game->GetState(), StateSelected);
    const PointI start = game->GetBall();
    const PointI go = game->GetButton() + PointI(100, 100);
    Stroke({{go.x, go.y}});
    EXPECT_TRUE(game->IsRunning());
    EXPECT_TRUE(testsupport::WaitFor([&] { return game->GetBall() != start; }, 3000)) << "the ball did not move";
    EXPECT_TRUE(w.IsMotionRunning());
    Stroke({{go.x, go.y}});
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->IsTimerActive());
    EXPECT_EQ(game->GetBall(), start);
}

} // namespace
