// Figures kept in the page picture: after every command of the page table and every change
// of their own (made while they are not selected, so nothing but their signature tells the
// picture), a redraw from the cache shows exactly the pixels of a fresh full render.
#include "../document/LayerCheck.h"

#include "FormulaObjects.h"
#include "StrokeFake.h"

#include "FigureKinds.h"
#include "FormulaRecord.h"
#include "FormulaRecordHolder.h"
#include "MathNode.h"
#include "PageLayers.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodeDataGraph.h"
#include "PenNodeFormula.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodePhoneticize.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "PenNodeStroke.h"
#include "PenNodeTable.h"
#include "PenNodeType.h"
#include "SubjectFigureParts.h"

namespace {

using namespace layercheck;

// Unchecked downcast: the caller must know the node's real type. Each case's own changes rely on
// the matching make function having built that type.
template <typename T>
T& As(PenNode& n)
{
    return static_cast<T&>(n);
}

// Builds a rectangle-based figure of the given kind in opaque black. Width and height are turned
// into right and bottom, so (40, 30, 150, 110) gives the rectangle 40,30 to 190,140.
template <typename T>
std::unique_ptr<PenNode> Fixed(int kind, int l, int t, int w, int h)
{
    auto f = std::make_unique<T>();
    f->SetKind(kind);
    f->SetColor(Color(255, 0, 0, 0));
    f->SetFigureRect(l, t, l + w, t + h);
    return f;
}

std::unique_ptr<PenNode> Formula(int x, int y)
{
    return formulatest::FormulaAt(x, y, {{kMathIdentifier, "x"}, {kMathOperator, "+"}, {kMathNumber, "1"}});
}

// Only the first item's value is a parameter, so a second call with another value gives data that
// differs in one bar or slice while the title, type and second item stay the same.
DataTable Chart(int type, float first)
{
    DataTable t;
    t.SetTitle(QStringLiteral("Marks"));
    t.SetChartType(type);
    t.AddItem(QStringLiteral("A"), first, Color(255, 0, 0, 255));
    t.AddItem(QStringLiteral("B"), 3.0f, Color(255, 0, 160, 0));
    return t;
}

// A 2 by 2 table in a 120 by 90 box at (l, t), drawn in opaque black.
std::unique_ptr<PenNode> Table(int l, int t)
{
    auto table = std::make_unique<PenNode_Table>();
    table->SetRowsCols(2, 2);
    table->SetTitle(QStringLiteral("T"));
    table->SetBounds(RectLTRB(l, t, l + 120, t + 90));
    table->SetColor(Color(255, 0, 0, 0));
    return table;
}

std::unique_ptr<PenNode> Phoneticized(int x, int y)
{
    // The text's bounds are recomputed only after its text, font, anchor and colour are set, and
    // the phoneticized object is then built from that finished text.
    PenNode_Text text;
    text.SetText(QStringLiteral("ni hao"));
    const FontSpec font = FontSpec::FromPoints(QStringLiteral("Arial"), 14.0f);
    text.SetProperty(11, {const_cast<FontSpec*>(&font)});
    PointI anchor(x, y);
    text.SetProperty(12, {&anchor});
    text.SetColor(Color(255, 20, 20, 120));
    text.RecalcBounds();
    return std::make_unique<PenNode_Phoneticize>(text);
}

std::unique_ptr<PenNode> StrokeObject(int l, int t)
{
    // An 80 by 80 stroke-order object built from a one-character record. Its later stepping goes
    // through whatever stroke source the fixture has installed.
    CStrokeOrder record;
    record.SetCharacter(QString(QChar(0x6211)));
    auto s = std::make_unique<PenNode_Stroke>(record);
    s->SetBounds(RectLTRB(l, t, l + 80, t + 80));
    return s;
}

// The kind number of a figure built from a rectangle, else -1.
int Kind(const PenNode& n)
{
    // Tables, charts, formulas and other nodes that are not rectangle figures fail the cast, so
    // failure messages show -1 for them.
    const auto* f = dynamic_cast<const PenNode_FixFigure*>(&n);
    return f ? f->GetKind() : -1;
}

// A drag of one of the object's handles, as the selection tool sends it.
void Drag(PenNode& n, int code, int x, int y, int dx, int dy)
{
    // The order matters: the click picks the handle, the drag moves the pointer from (x, y) by
    // (dx, dy), and clearing the handle state keeps the next drag from starting on the old handle.
    n.OnHandleClick(code);
    n.DragHandle(x, y, x + dx, y + dy);
    n.ClearHandleState();
}

// Drags the right edge handle by its square's centre.
void DragRightEdge(PenNode& n, int dx)
{
    // The handle is hit at the middle of the right edge. For bounds 40,30 with size 150 by 110,
    // the drag starts at (190, 85).
    const RectXYWH b = n.GetBounds();
    Drag(n, subject::HandleRight, b.X + b.Width, b.Y + b.Height / 2, dx, 0);
}

// The bottom edge counterpart: for the same bounds the drag starts at (115, 140) and moves only
// vertically.
void DragBottomEdge(PenNode& n, int dy)
{
    const RectXYWH b = n.GetBounds();
    Drag(n, subject::HandleBottom, b.X + b.Width / 2, b.Y + b.Height, 0, dy);
}

// One named way of changing a figure. It gets the document too, so it can redraw, select or undo
// partway through.
struct Change {
    const char* name;
    std::function<void(TestDoc&, PenNode&)> run;
};

// A figure kind that should stay in the page picture, with a factory that builds a fresh instance
// and the changes only that kind understands.
struct FigureCase {
    const char* name;
    std::function<std::unique_ptr<PenNode>()> make;
    std::vector<Change> own;
};

// The list is rebuilt on every call, so each test gets figures in their starting state.
// AddBottomObjects places one instance of each entry on the page.
std::vector<FigureCase> KeptFigures()
{
    std::vector<FigureCase> out;
    // Physics kinds 0 to 7 all get the same four changes, including moving adjust point 0 and
    // dragging it.
    for (int kind = 0; kind < 8; ++kind)
        out.push_back({"physics apparatus",
                       [kind] { return Fixed<PenNode_PhysicalFigure>(kind, 40, 30, 150, 110); },
                       {{"adjust point", [](TestDoc&, PenNode& n) {
                             As<PenNode_PhysicalFigure>(n).SetAdjustPoint(0, PointI(90, 60));
                         }},
                        {"part handle drag", [](TestDoc&, PenNode& n) {
                             // The drag starts at the point's current place, so the adjust handle
                             // is the one hit.
                             const PointI p = As<PenNode_PhysicalFigure>(n).GetAdjustPoint(0);
                             Drag(n, subject::HandleAdjust, p.x, p.y, 14, 9);
                         }},
                        {"edge drag", [](TestDoc&, PenNode& n) { DragRightEdge(n, 25); }},
                        {"kind property", [](TestDoc&, PenNode& n) { richdoc::SetInt(n, 13, 7); }}}});
    // Every chemistry kind goes in except the layered flame and the gas generator, which
    // KindsThatChangeUnseenStayOut shows are not kept in the picture.
    for (int kind = 0; kind < PenNode_ChemicalFigure::kKindCount; ++kind) {
        if (kind == PenNode_ChemicalFigure::LayeredFlame || kind == PenNode_ChemicalFigure::GasGenerator)
            continue;
        out.push_back({"chemistry apparatus",
                       [kind] { return Fixed<PenNode_ChemicalFigure>(kind, 40, 30, 110, 130); },
                       {{"level point", [](TestDoc&, PenNode& n) {
                             As<PenNode_ChemicalFigure>(n).SetLevelPoint(PointI(95, 110));
                         }},
                        {"level handle drag", [](TestDoc&, PenNode& n) {
                             const PointI p = As<PenNode_ChemicalFigure>(n).GetLevelPoint();
                             Drag(n, subject::HandleAdjust, p.x, p.y, 0, -20);
                         }},
                        {"edge drag", [](TestDoc&, PenNode& n) { DragRightEdge(n, 30); }},
                        {"bottom edge drag", [](TestDoc&, PenNode& n) { DragBottomEdge(n, -25); }},
                        {"same rectangle again", [](TestDoc& d, PenNode& n) {
                             // The level point is changed and redrawn first, so the picture holds
                             // the new state. The figure rectangle is then set to the bounds it
                             // already has, converted from x, y, width, height to left, top,
                             // right, bottom, and the next redraw must still match a fresh render.
                             auto& f = As<PenNode_ChemicalFigure>(n);
                             f.SetLevelPoint(PointI(60, 50));
                             d.Redraw();
                             const RectXYWH b = f.GetBounds();
                             f.SetFigureRect(b.X, b.Y, b.X + b.Width, b.Y + b.Height);
                         }}}});
    }
    // The motion game takes kind 0. It stays in the picture only while it is not running.
    out.push_back({"motion game", [] { return Fixed<PenNode_PhyMovement>(0, 20, 20, 200, 190); },
                   {{"ball", [](TestDoc&, PenNode& n) { As<PenNode_PhyMovement>(n).SetBall(PointI(80, 120)); }},
                    {"paddle", [](TestDoc&, PenNode& n) { As<PenNode_PhyMovement>(n).SetPaddle(PointI(60, 140)); }},
                    {"edge drag", [](TestDoc&, PenNode& n) { DragRightEdge(n, 30); }}}});
    // Maths figure kinds 0 to 3. Their origin handle has its own code rather than the shared
    // adjust handle.
    for (int kind = 0; kind < 4; ++kind)
        out.push_back({"maths figure", [kind] { return Fixed<PenNode_MathsFigure>(kind, 30, 30, 180, 150); },
                       {{"origin and unit", [](TestDoc&, PenNode& n) {
                             As<PenNode_MathsFigure>(n).SetAdjustPoints(PointI(70, 120), PointI(110, 120));
                         }},
                        {"origin handle drag", [](TestDoc&, PenNode& n) {
                             const PointI o = As<PenNode_MathsFigure>(n).GetOrigin();
                             Drag(n, PenNode_MathsFigure::OriginHandle, o.x, o.y, -20, 15);
                         }},
                        {"edge drag", [](TestDoc&, PenNode& n) { DragRightEdge(n, -40); }},
                        {"kind property", [](TestDoc&, PenNode& n) { richdoc::SetInt(n, 13, 1); }}}});
    out.push_back({"function curve", [] { return Fixed<PenNode_MathsCurve>(0, 20, 20, 220, 170); },
                   {{"settings", [](TestDoc&, PenNode& n) {
                         // A curve over x from -4 to 4 in steps of 1, so the plotted shape differs
                         // from the default settings.
                         CurveSettings s;
                         s.expression = QStringLiteral("pow[X,2]/4-1");
                         s.xMin = -4, s.xMax = 4, s.xStep = 1;
                         As<PenNode_MathsCurve>(n).SetSettings(s);
                     }},
                    {"edge drag", [](TestDoc&, PenNode& n) { DragRightEdge(n, 40); }}}});
    out.push_back({"table", [] { return Table(30, 30); },
                   {{"title", [](TestDoc&, PenNode& n) { As<PenNode_Table>(n).SetTitle(QStringLiteral("Marks")); }},
                    {"cell text", [](TestDoc&, PenNode& n) {
                         // Clicking a cell handle selects that cell, and the text then goes into
                         // the selected cell.
                         auto& t = As<PenNode_Table>(n);
                         t.OnHandleClick(PenNode_Table::CellCode(3));
                         t.SetSelectedCellText(QStringLiteral("42"));
                     }},
                    {"cell let go", [](TestDoc& d, PenNode& n) {
                         // The cell stays selected through a redraw, so the picture is built with
                         // the selection shown. Clearing the selection afterwards must then show
                         // up in the next redraw.
                         auto& t = As<PenNode_Table>(n);
                         t.OnHandleClick(PenNode_Table::CellCode(1));
                         d.Redraw();
                         t.ClearCellSelection();
                     }},
                    {"row header drag", [](TestDoc&, PenNode& n) {
                         // Drags the row header handle from (40, 80) down by 18 pixels.
                         Drag(n, PenNode_Table::kRowCode, 40, 80, 0, 18);
                     }},
                    {"column width", [](TestDoc&, PenNode& n) { As<PenNode_Table>(n).SetColumnWidth(0, 70); }},
                    {"rows and columns", [](TestDoc&, PenNode& n) {
                         // Growing to 3 by 4 is followed by new bounds, so the larger grid has
                         // room.
                         As<PenNode_Table>(n).SetRowsCols(3, 4);
                         n.SetBounds(RectLTRB(30, 30, 190, 150));
                     }}}});
    // Three chart types, each with the same data change.
    for (int type : {int(DataTable::Histogram2D), int(DataTable::Histogram3D), int(DataTable::PieChart)})
        out.push_back({"chart",
                       [type] {
                           auto c = std::make_unique<PenNode_DataGraph>();
                           c->SetData(Chart(type, 5.0f));
                           c->SetBounds(RectLTRB(20, 20, 240, 190));
                           c->SetColor(Color(255, 0, 0, 0));
                           return std::unique_ptr<PenNode>(std::move(c));
                       },
                       {{"data", [type](TestDoc&, PenNode& n) { As<PenNode_DataGraph>(n).SetData(Chart(type, 9.0f)); }}}});
    out.push_back({"formula", [] { return Formula(60, 60); },
                   {{"values and result", [](TestDoc&, PenNode& n) {
                         // The value is computed for x = 2, and mode 1 then shows the values under
                         // the formula.
                         auto& f = As<PenNode_Formula>(n);
                         f.SetVariableValues({QStringLiteral("x:2")});
                         f.Calculate();
                         f.SetMode(1);
                     }},
                    {"other record", [](TestDoc&, PenNode& n) {
                         // The record is copied from a second formula laid out at (80, 90), so
                         // both the content and the record's place change.
                         const auto other = Formula(80, 90);
                         As<PenNode_Formula>(n).SetRecord(FormulaRecordHolder(As<PenNode_Formula>(*other).GetRecord()));
                     }}}});
    out.push_back({"stroke order", [] { return StrokeObject(40, 40); },
                   {{"character", [](TestDoc&, PenNode& n) {
                         CStrokeOrder record;
                         record.SetCharacter(QString(QChar(0x4f60)));
                         record.SetColor(Color(255, 200, 0, 0));
                         As<PenNode_Stroke>(n).SetCharacter(record);
                     }},
                    {"steps played to the end", [](TestDoc& d, PenNode& n) {
                         auto& s = As<PenNode_Stroke>(n);
                         // The redraw right after the reset builds the picture while stepping is
                         // underway. Each later stroke is drawn and redrawn until NextStroke
                         // reports the end with -1.
                         s.ResetStepping();
                         d.Redraw();
                         while (s.NextStroke() != -1)
                             d.Redraw();
                     }}}});
    out.push_back({"phoneticized text", [] { return Phoneticized(40, 60); },
                   {{"text", [](TestDoc&, PenNode& n) {
                         // The new text goes in through the generic property setter by its number,
                         // as a property panel would, not through a typed call.
                         QString text = QStringLiteral("zai jian");
                         n.SetProperty(10, {&text});
                     }}}});
    return out;
}

// What every kind goes through, besides its own changes.
std::vector<Change> CommonChanges()
{
    // Every change here is made through the base PenNode interface or the document, so it applies
    // to every kind.
    return {
        {"move", [](TestDoc&, PenNode& n) { n.Translate(9, 6); }},
        {"scale", [](TestDoc&, PenNode& n) { n.Scale(1.2f, 0.9f); }},
        {"rotate", [](TestDoc&, PenNode& n) { n.Rotate(25); }},
        {"colour", [](TestDoc&, PenNode& n) { n.SetColor(Color(255, 0, 150, 0)); }},
        {"transparency", [](TestDoc&, PenNode& n) { n.SetAlpha(110); }},
        {"line width", [](TestDoc&, PenNode& n) { n.SetPenWidth(5.0f); }},
        {"rectangle property", [](TestDoc&, PenNode& n) { richdoc::SetRect(n, 25, 35, 205, 185); }},
        {"scale handle of the selection", [](TestDoc& d, PenNode& n) {
             // The figure is selected only long enough for the document's transform of the
             // selection and one redraw. Deselecting it afterwards leaves it unselected like every
             // other change.
             n.SetState(StateSelected);
             d.OnNodeTransformed(4, 0, 0, 1.2f, 0.8f, 0);
             d.Redraw();
             d.DeselectAll();
         }},
        {"undo a move", [](TestDoc& d, PenNode& n) {
             // The moved state is saved and drawn before undo, so the picture has cached it. Undo
             // must then bring back the first saved state in the next redraw.
             d.SaveUndoState();
             n.Translate(20, 10);
             d.SaveUndoState();
             d.Redraw();
             d.Undo();
         }},
        {"undo and redo a move", [](TestDoc& d, PenNode& n) {
             // Like the undo case, but with a redraw between undo and redo, so both the undone and
             // the redone state are each cached once.
             d.SaveUndoState();
             n.Translate(20, 10);
             d.SaveUndoState();
             d.Redraw();
             d.Undo();
             d.Redraw();
             d.Redo();
         }},
    };
}

// Runs the shared layer-cache checks on a page whose bottom holds one of every kept figure kind.
class FigureLayerCache : public LayerCache {
protected:
    void SetUp() override
    {
        // Kinds must be registered before figures can be built or loaded by type. Stroke objects
        // read from a fake source.
        LayerCache::SetUp();
        ASSERT_TRUE(RegisterFigureKinds());
        SetStrokeSourceForTests(std::make_shared<FakeStrokes>(3));
        // The remembered chemical widths are shared across figures, so they are cleared both
        // before and after each test. That way no flame from one test changes what another draws.
        ResetRememberedChemicalWidths();
    }
    void TearDown() override
    {
        // Teardown undoes SetUp in reverse order before the base fixture's own teardown.
        ResetRememberedChemicalWidths();
        SetStrokeSourceForTests(nullptr);
        LayerCache::TearDown();
    }

    // One of each kind kept, spread over the page beneath the document's own objects.
    void AddBottomObjects(TestDoc& doc) override
    {
        int i = 0;
        for (const FigureCase& c : KeptFigures()) {
            auto f = c.make();
            // Each figure is nudged by (11·(i mod 9), 7·(i mod 5)), so figures of the same size do
            // not sit exactly on top of each other. For example, i = 10 moves by (11, 0).
            f->Translate(float(11 * (i % 9)), float(7 * (i % 5)));
            doc.AddObjectToPage(std::move(f));
            ++i;
        }
    }

    // How many objects from the bottom the page's picture holds.
    static int InPicture(TestDoc& doc)
    {
        // The scratch target matches the back buffer's size, format and device pixel ratio.
        // Compose returns how many objects, counted from the bottom, it could take from the
        // picture instead of drawing them.
        QImage target(doc.GetBackBuffer().size(), doc.GetBackBuffer().format());
        target.setDevicePixelRatio(doc.GetBackBuffer().devicePixelRatio());
        return doc.PageLayers().Compose(doc.GetCurrentPage(), target);
    }
};

TEST_F(FigureLayerCache, EveryKindIsKeptInThePicture)
{
    for (const FigureCase& c : KeptFigures()) {
        auto f = c.make();
        // The trace names the case and its type tag, so a failing kind can be told apart from
        // others of the same name.
        SCOPED_TRACE(testing::Message() << c.name << " tag " << f->GetType());
        EXPECT_TRUE(pagelayers::IsStableKind(*f));
    }
    TestDoc doc;
    FillPage(doc, PageKind_Board);
    doc.Redraw();
    // At least as many as the kept kinds, since FillPage adds the page's own objects above them.
    EXPECT_GE(InPicture(doc), int(KeptFigures().size()));
}

// What changes with time or with other figures stays out, and what lies above it with it.
TEST_F(FigureLayerCache, KindsThatChangeUnseenStayOut)
{
    auto flame = Fixed<PenNode_ChemicalFigure>(PenNode_ChemicalFigure::LayeredFlame, 10, 10, 80, 120);
    auto generator = Fixed<PenNode_ChemicalFigure>(PenNode_ChemicalFigure::GasGenerator, 10, 10, 80, 120);
    EXPECT_FALSE(pagelayers::IsStableKind(*flame));
    EXPECT_FALSE(pagelayers::IsStableKind(*generator));

    TestDoc doc;
    // On a blank page the game is the bottom object and the stroke sits above it.
    doc.NewPage(Color(255, 255, 255, 255));
    auto* game = static_cast<PenNode_PhyMovement*>(
        doc.AddObjectToPage(Fixed<PenNode_PhyMovement>(0, 20, 20, 200, 190)));
    auto* stroke = static_cast<PenNode_Stroke*>(doc.AddObjectToPage(StrokeObject(230, 40)));
    doc.Redraw();
    EXPECT_EQ(InPicture(doc), 2);
    stroke->ResetStepping();
    // Starting the stepping drops the stroke from the picture. The game below it stays, so the
    // count is 1.
    EXPECT_EQ(InPicture(doc), 1);
    while (stroke->NextStroke() != -1) {
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    }
    // After the last step the stroke is back in the picture.
    EXPECT_EQ(InPicture(doc), 2);
    // The game is started from its handle while selected, then left running after deselection.
    // Being the bottom object, it takes everything above it out of the picture, so the count is 0.
    game->SetState(StateSelected);
    game->OnHandleClick(subject::HandleGo);
    ASSERT_TRUE(game->IsRunning());
    game->SetState(StateNormal);
    EXPECT_EQ(InPicture(doc), 0);
    // A step of a game let go puts it back at its start and ends the run.
    game->Step(PenNode_PhyMovement::kStepMs);
    EXPECT_FALSE(game->IsRunning());
    doc.Redraw();
    EXPECT_EQ(InPicture(doc), 2);
    EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);

    // A flame beneath draws live, and everything above it with it, however another flame
    // changes the width they share.
    doc.GetCurrentPage()->Objects().insert(doc.GetCurrentPage()->Objects().begin(), std::move(flame));
    doc.Redraw();
    EXPECT_EQ(InPicture(doc), 0);
    // A second flame on top shares and changes the width, and the redraw must still match a fresh
    // render.
    doc.AddObjectToPage(Fixed<PenNode_ChemicalFigure>(PenNode_ChemicalFigure::LayeredFlame, 150, 100, 60, 130));
    doc.Redraw();
    EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
}

// Each kind alone between two strokes, changed while not selected: only its signature tells
// the picture.
TEST_F(FigureLayerCache, EveryChangeOfAKeptKindRedrawsAsAFreshRender)
{
    const std::vector<Change> common = CommonChanges();
    for (const FigureCase& c : KeptFigures()) {
        // The kind's own changes come first, so an index below own.size() identifies one of them
        // when counting shown changes.
        std::vector<Change> changes = c.own;
        changes.insert(changes.end(), common.begin(), common.end());
        // Not every change shows on every kind (a lens has no slider), but some of its own do.
        int ownShown = 0;
        for (size_t k = 0; k < changes.size(); ++k) {
            const Change& change = changes[k];
            // Each change starts from a new document, so no change sees what an earlier one did.
            TestDoc doc;
            doc.NewPage(Color(255, 250, 240, 230));
            doc.AddObjectToPage(richdoc::Freehand(1, 10, 100, 30));
            PenNode* figure = doc.AddObjectToPage(c.make());
            doc.AddObjectToPage(richdoc::Freehand(2, 60, 20, 25));
            SCOPED_TRACE(testing::Message() << c.name << " tag " << figure->GetType() << ": " << change.name);
            doc.Redraw();
            // Freehand, figure and freehand must all be in the picture before the change, or the
            // test would not exercise the cache.
            ASSERT_EQ(InPicture(doc), 3);
            // A deep copy, because the back buffer is painted over by the next redraw.
            const QImage before = doc.GetBackBuffer().copy();
            ASSERT_EQ(Differences(before, Fresh(doc)), 0);
            // The change is made to the page's object wherever undo left it.
            change.run(doc, *figure);
            doc.Redraw();
            EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
            // Only the kind's own changes count towards ownShown, and only when the pixels
            // actually changed.
            if (k < c.own.size() && Differences(doc.GetBackBuffer(), before) != 0)
                ++ownShown;
            // The change must leave all three objects in the picture and not push the figure out
            // to be drawn live.
            EXPECT_EQ(InPicture(doc), 3);
        }
        // Kind() builds a fresh figure just to report its kind number, or -1 for figures that are
        // not rectangle figures.
        EXPECT_GT(ownShown, 0) << c.name << " kind " << Kind(*c.make());
    }
}

// The whole command table over a page whose picture holds every kept figure kind.
TEST_F(FigureLayerCache, EveryCommandRedrawsAsAFreshRender)
{
    for (const Command& c : Commands()) {
        SCOPED_TRACE(c.name);
        // Each command of the shared table is run on a board page filled by the fixture, and the
        // result is compared with a fresh render.
        ExpectFreshAfter(c.run, PageKind_Board);
    }
}

// Figures are drawn on the calling thread in their place among the banded objects; the
// pixels are those of one painter.
TEST_F(FigureLayerCache, BandsAroundFiguresMatchOnePainter)
{
    TestDoc doc;
    FillPage(doc, PageKind_Board);
    PageNode& page = *doc.GetCurrentPage();
    // Eight freehand strokes, spread diagonally and cycling through seven styles, are added above
    // the filled page so bands cut across both figures and strokes.
    for (int i = 0; i < 8; ++i)
        doc.AddObjectToPage(richdoc::Freehand(1 + i % 7, 5 + 30 * i, 10 + 25 * i, 30));
    const int count = int(page.Objects().size());
    QImage one(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    // The single-band drawing of all objects is the reference. Drawing with 2 and 5 bands must
    // give identical pixels.
    pagelayers::DrawObjects(page, one, 0, count, true, 1);
    for (int bands : {2, 5}) {
        QImage banded(one.size(), one.format());
        banded.fill(Qt::transparent);
        pagelayers::DrawObjects(page, banded, 0, count, true, bands);
        EXPECT_EQ(Differences(one, banded), 0) << bands << " bands";
    }
}

} // namespace
