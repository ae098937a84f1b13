// Object insertion: shaped objects with the drawing defaults, placed objects at their
// places on a 1920 x 1080 screen, the stamp chooser and the path animation request.
// The subject-figure kinds are stood in for by small fakes registered with the factory.

#include "EditDoc.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "DocumentServices.h"
#include "Geometry.h"
#include "LassoPath.h"
#include "PenNodeCover.h"
#include "PenNodeFixFigure.h"
#include "PenNodeLine.h"
#include "PenNodeText.h"
#include "PenNodeTriFigure.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// ---- stand-ins for the kinds of later parts ----

class FakeFigure : public PenNode, public IFigureKind {
public:
    explicit FakeFigure(int tag)
    {
        // The tag makes GetType report the kind the fake was registered for.
        SetTypeTag(tag);
        // A width of 1 is what the table expects from the kinds that keep their own width.
        SetPenWidth(1.0f);
    }
    std::unique_ptr<PenNode> Clone() const override { return std::make_unique<FakeFigure>(*this); }
    void SetProperty(int id, const std::vector<void*>& args) override
    {
        // Every id still reaches the base class first. Only id 13 with one argument is also read
        // as the kind, so the test can see which tool parameter reached the object.
        PenNode::SetProperty(id, args);
        if (id == 13 && args.size() == 1)
            SetKind(*static_cast<int*>(args[0]));
    }
    void SetKind(int k) override { kind = k; }
    // The kind stays -1 until SetKind runs.
    int kind = -1;
};

class FakeTable : public PenNode, public ITableCells {
public:
    FakeTable() { SetTypeTag(PenNodeType::Table); }
    std::unique_ptr<PenNode> Clone() const override { return std::make_unique<FakeTable>(*this); }
    // An empty RecalcBounds leaves the bounds exactly as the document placed them.
    void RecalcBounds() override {}
    // The cell selection is not tracked, and the count returned is rows * cols.
    int ClearCellSelection() override { return rows * cols; }
    void SetRowsCols(int r, int c) override { rows = r; cols = c; }
    void SetRowHeight(int, int) override {}
    void SetColumnWidth(int, int) override {}
    void SetTitle(const QString& t) override { title = t; }
    bool SetSelectedCellText(const QString&) override { return false; }
    int rows = 0, cols = 0;
    QString title;
};

class FakeChart : public PenNode, public IDataGraph {
public:
    FakeChart() { SetTypeTag(PenNodeType::DataGraph); }
    std::unique_ptr<PenNode> Clone() const override { return std::make_unique<FakeChart>(*this); }
    void RecalcBounds() override {}
    void SetData(const DataTable& t) override { data = t; }
    const DataTable& GetData() const override { return data; }
    DataTable data;
};

class FakeRecord : public IFormulaRecord {
public:
    void Load(DataStream&) override {}
    // The rectangle it is given is recorded, and a 120 x 40 box is returned from that rectangle's
    // top-left corner. The formula's bounds are taken from this box.
    RectLTRB Layout(const RectLTRB& r) override
    {
        laidOutFrom = r;
        return RectLTRB(r.left, r.top, r.left + 120, r.top + 40);
    }
    std::unique_ptr<IFormulaRecord> Clone() const override { return std::make_unique<FakeRecord>(*this); }
    RectLTRB laidOutFrom;
};

class FakeFormula : public PenNode, public IFormulaObject {
public:
    FakeFormula() { SetTypeTag(PenNodeType::Formula); }
    // The record is cloned, because a unique_ptr cannot be copied. Clone relies on this
    // constructor.
    FakeFormula(const FakeFormula& o) : PenNode(o), record(o.record ? o.record->Clone() : nullptr) {}
    std::unique_ptr<PenNode> Clone() const override { return std::make_unique<FakeFormula>(*this); }
    void RecalcBounds() override {}
    int GetMode() const override { return 0; }
    void SetMode(int) override {}
    void CollectVariables(QStringList&) const override {}
    void SetVariableValues(const QStringList&) override {}
    bool Calculate() override { return false; }
    // A clone of the record is kept, so the object does not hold on to the caller's record.
    void SetRecord(const IFormulaRecord& r) override { record = r.Clone(); }
    std::unique_ptr<IFormulaRecord> record;
};

// True when the fakes stand in for the kinds (false once real classes own the tags).
bool RegisterFakes()
{
    // The static makes registration run only on the first call, and later calls return the cached
    // result. Each RegisterPenNodeKind is evaluated before the && with all, so every kind is tried
    // even after one fails.
    static const bool ok = [] {
        bool all = true;
        for (int tag : {PenNodeType::ChemicalFigure, PenNodeType::PhysicalFigure, PenNodeType::PhyMovement,
                        PenNodeType::MathsFigure})
            all = RegisterPenNodeKind(tag, [tag] { return std::make_unique<FakeFigure>(tag); }) && all;
        all = RegisterPenNodeKind(PenNodeType::Table, [] { return std::make_unique<FakeTable>(); }) && all;
        all = RegisterPenNodeKind(PenNodeType::DataGraph, [] { return std::make_unique<FakeChart>(); }) && all;
        all = RegisterPenNodeKind(PenNodeType::Formula, [] { return std::make_unique<FakeFormula>(); }) && all;
        return all;
    }();
    return ok;
}

class Insertion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Placement tests expect positions on a 1920 x 1080 screen. TearDown clears the size.
        SetScreenSizeForTests(QSize(1920, 1080));
        // Every test starts with one white page.
        doc.NewPage(Color(0xFFFFFFFFu));
        dir = testsupport::scratchDir();
    }
    void TearDown() override { SetScreenSizeForTests(QSize()); }

    // The file holds arbitrary bytes, enough for a non-picture file to be chosen. It is rewritten
    // at the same path in the scratch folder.
    QString File(const QString& name, const QByteArray& bytes = "data")
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString Png(const QString& name, QColor colour = Qt::blue, QSize size = QSize(8, 8))
    {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(colour);
        const QString path = dir + QLatin1Char('/') + name;
        img.save(path, "PNG");
        return path;
    }

    EditDoc doc;
    QString dir;
};

RectLTRB BoundsOf(const PenNode* n)
{
    // Bounds are compared as left, top, right and bottom.
    return GdiRectToRect(n->GetBounds());
}

} // namespace

TEST_F(Insertion, PlacedObjectsLandAtTheirPlaces)
{
    struct Case {
        const char* name;
        std::function<PenNode*(EditDoc&)> insert;
        QStringList chosen;
        int type;
        RectLTRB bounds;
        const char* folder;   // under the program folder; nullptr: the dialog's own
        bool deselectsFirst;
    } cases[] = {
        {"video", [](EditDoc& d) { return d.InsertVideo(); }, {}, PenNodeType::Media, {640, 360, 1280, 720},
         "/pic/media", false},
        {"flash", [](EditDoc& d) { return d.InsertFlash(); }, {}, PenNodeType::Media, {640, 360, 1280, 720},
         "/pic/media", false},
        {"office file", [](EditDoc& d) { return d.InsertOfficeFile(); }, {}, PenNodeType::File,
         {480, 270, 1440, 810}, nullptr, false},
        {"picture", [](EditDoc& d) { return d.InsertPictures(); }, {}, PenNodeType::Image, {640, 360, 1280, 720},
         "/pic/figure", true},
    };
    // cases is iterated by copy, so each run gets its own Case.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc d;
        d.NewPage(Color(0xFFFFFFFFu));
        PenNode* earlier = d.Add(Bar(1, 100, 100, 160, 120));
        // A selected stroke is already on the page. Only the picture insert is expected to clear
        // its selection.
        earlier->SetState(StateSelected);
        // A picture of the shape inside the rectangle's 5-pixel margin (630 x 350) fills it exactly.
        const QString path = c.type == PenNodeType::Image ? Png(QStringLiteral("p.png"), Qt::blue, QSize(18, 10))
                                                          : File(QStringLiteral("f.bin"));
        // Of several chosen files the first is used.
        d.answers.push_back({path, File(QStringLiteral("second.bin"))});
        PenNode* placed = c.insert(d);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->GetType(), c.type);
        EXPECT_EQ(BoundsOf(placed), c.bounds);
        EXPECT_EQ(placed->GetState(), StateSelected);
        EXPECT_EQ(earlier->GetState(), c.deselectsFirst ? StateNormal : StateSelected);
        // After a placed insert the tool is Select. The page holds the earlier stroke and the new
        // object, and no object is left active.
        EXPECT_EQ(d.GetTool(), ToolId::Select);
        EXPECT_EQ(d.Count(), 2);
        EXPECT_FALSE(d.ActiveObject());
        ASSERT_EQ(d.askedFolders.size(), 1);
        // Each insert asks for one folder. The office file passes an empty folder, and the others
        // pass a folder under the program folder.
        EXPECT_EQ(d.askedFolders[0], c.folder ? GetModuleFolder() + QLatin1String(c.folder) : QString());

        // Saving and opening again must keep the new object's type and place.
        auto opened = SavedAndOpened(d);
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->Count(), 2);
        EXPECT_EQ(opened->At(1)->GetType(), c.type);
        EXPECT_EQ(BoundsOf(opened->At(1)), c.bounds);
    }
}

TEST_F(Insertion, CancelledDialogsMakeNothing)
{
    QImage stamp(4, 4, QImage::Format_ARGB32);
    stamp.fill(Qt::red);
    // A stamp is set first, so the test can show that a cancelled chooser leaves it in place.
    doc.SetStampImage(&stamp);
    // With no answers queued every dialog is cancelled.
    EXPECT_FALSE(doc.InsertVideo());
    EXPECT_FALSE(doc.InsertFlash());
    EXPECT_FALSE(doc.InsertOfficeFile());
    EXPECT_FALSE(doc.InsertPictures());
    EXPECT_EQ(doc.ChooseStampImage(0), 0);
    EXPECT_EQ(doc.Count(), 0);
    // Nothing was placed, so the tool stays Curve.
    EXPECT_EQ(doc.GetTool(), ToolId::Curve);
    ASSERT_TRUE(doc.GetStampImage());
    EXPECT_EQ(doc.GetStampImage()->pixel(0, 0), QColor(Qt::red).rgba());
}

TEST_F(Insertion, StampChooserFoldersAndBadFiles)
{
    struct Case {
        int kind;
        const char* folder;
    } cases[] = {{0, "/pic/Texture/1"}, {1, "/pic/Png/1"}, {7, "/pic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EditDoc d;
        d.answers.push_back({Png(QStringLiteral("stamp.png"), Qt::green)});
        EXPECT_EQ(d.ChooseStampImage(c.kind), 1);
        EXPECT_EQ(d.askedFolders.value(0), GetModuleFolder() + QLatin1String(c.folder));
        ASSERT_TRUE(d.GetStampImage());
        EXPECT_EQ(d.GetStampImage()->pixel(0, 0), QColor(Qt::green).rgba());
        // A chosen file that holds no picture keeps the stamp.
        d.answers.push_back({File(QStringLiteral("not-an-image.png"), "plain text")});
        EXPECT_EQ(d.ChooseStampImage(c.kind), 0);
        ASSERT_TRUE(d.GetStampImage());
        EXPECT_EQ(d.GetStampImage()->pixel(0, 0), QColor(Qt::green).rgba());
    }
}

TEST_F(Insertion, DroppedImageIsInflatedByFive)
{
    PenNode* earlier = doc.Add(Bar(1, 100, 100, 160, 120));
    earlier->SetState(StateSelected);
    // 21 x 11 has the same shape as the inflated rectangle of 210 x 110.
    QImage img(21, 11, QImage::Format_ARGB32);   // the shape of the inflated rectangle
    img.fill(Qt::yellow);
    PenNode* placed = doc.InsertImageObject(&img, RectLTRB(100, 100, 300, 200));
    ASSERT_TRUE(placed);
    // 100..300 by 100..200 grows by 5 on each side, to 95..305 by 95..205.
    EXPECT_EQ(BoundsOf(placed), RectLTRB(95, 95, 305, 205));
    EXPECT_EQ(placed->GetState(), StateSelected);
    EXPECT_EQ(earlier->GetState(), StateNormal);
    EXPECT_EQ(doc.GetTool(), ToolId::Select);
    // A null image places nothing.
    EXPECT_FALSE(doc.InsertImageObject(nullptr, RectLTRB(0, 0, 10, 10)));

    auto opened = SavedAndOpened(doc);
    ASSERT_TRUE(opened);
    EXPECT_EQ(BoundsOf(opened->At(1)), RectLTRB(95, 95, 305, 205));
}

TEST_F(Insertion, TextKeepsTheToolAndTakesTheDocumentFont)
{
    doc.SetTool(ToolId::Text);
    PenNode* placed = doc.InsertText(QStringLiteral("Hello"), PointI(50, 60));
    ASSERT_TRUE(placed);
    auto* text = dynamic_cast<PenNode_Text*>(placed);
    ASSERT_TRUE(text);
    EXPECT_EQ(placed->GetState(), StateSelected);
    // A text insert keeps the Text tool, unlike the placed inserts, which switch to Select.
    EXPECT_EQ(doc.GetTool(), ToolId::Text);
    // The box starts 5 above and left of the point (50, 60).
    EXPECT_EQ(placed->GetBounds().X, 45);
    EXPECT_EQ(placed->GetBounds().Y, 55);
    EXPECT_GT(placed->GetBounds().Width, 10);
    auto opened = SavedAndOpened(doc);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->At(0)->GetBounds(), placed->GetBounds());
}

TEST_F(Insertion, ShapedObjectsTakeTheDrawingDefaults)
{
    // The test is skipped once real classes own the tags, because it needs FakeFigure to read the
    // kind.
    if (!RegisterFakes())
        GTEST_SKIP() << "the figure kinds have classes of their own";
    doc.SetPenColor(Color(255, 0, 0, 200));
    doc.SetLineWidth(5.0f);
    doc.ApplyDashKind(3);
    // This parameter is what GetKind, or the fake's kind, must report for each figure below.
    doc.SelectTriFigureTool(2);   // tool parameter 2
    struct Case {
        const char* name;
        std::function<void(EditDoc&)> insert;
        int type;
        float width;   // 5: the current width; 1: the figure's own
    } cases[] = {
        {"line", [](EditDoc& d) { d.InsertLine(); }, PenNodeType::Line, 5.0f},
        {"triangle figure", [](EditDoc& d) { d.InsertTriFigure(); }, PenNodeType::TriFigure, 5.0f},
        {"fixed figure", [](EditDoc& d) { d.InsertFixFigure(); }, PenNodeType::FixFigure, 5.0f},
        {"arc and angle", [](EditDoc& d) { d.InsertArcAndAngle(); }, PenNodeType::ArcAndAngle, 5.0f},
        {"maths figure", [](EditDoc& d) { d.InsertMathsFigure(); }, PenNodeType::MathsFigure, 5.0f},
        {"chemical figure", [](EditDoc& d) { d.InsertChemicalFigure(); }, PenNodeType::ChemicalFigure, 1.0f},
        {"physical figure", [](EditDoc& d) { d.InsertPhysicalFigure(); }, PenNodeType::PhysicalFigure, 1.0f},
        {"motion figure", [](EditDoc& d) { d.InsertPhyMovement(); }, PenNodeType::PhyMovement, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.insert(doc);
        // Each insert leaves the new object active but not on the page, which is why Count is
        // still 0 after the loop.
        PenNode* n = doc.ActiveObject().get();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->GetType(), c.type);
        EXPECT_EQ(n->GetColor(), Color(255, 0, 0, 200));
        EXPECT_EQ(n->GetPenWidth(), c.width);
        if (auto* line = dynamic_cast<PenNode_Line*>(n)) {
            EXPECT_EQ(line->GetDashKind(), 3);
        }
        if (auto* tri = dynamic_cast<PenNode_TriFigure*>(n)) {
            EXPECT_EQ(tri->GetKind(), 2);
        }
        if (auto* fix = dynamic_cast<PenNode_FixFigure*>(n)) {
            EXPECT_EQ(fix->GetKind(), 2);
        }
        if (auto* fake = dynamic_cast<FakeFigure*>(n)) {
            EXPECT_EQ(fake->kind, 2);
        }
        // The main window shapes it by dragging (a line follows its points instead).
        if (c.type != PenNodeType::Line) {
            // The arguments give one corner (300, 200) and then the other (100, 100). The bounds
            // come out ordered as 100, 100, 300, 200.
            doc.SetCreatedObjectRect(300, 200, 100, 100);
            EXPECT_EQ(BoundsOf(n), RectLTRB(100, 100, 300, 200));
        }
    }
    EXPECT_EQ(doc.Count(), 0);

    QImage pattern(4, 4, QImage::Format_ARGB32);
    pattern.fill(Qt::darkGreen);
    // The cover takes the stamp image as its pattern, with its 4 x 4 size.
    doc.SetStampImage(&pattern);
    doc.InsertCover();
    auto* cover = dynamic_cast<PenNode_Cover*>(doc.ActiveObject().get());
    ASSERT_TRUE(cover && cover->GetPatternImage());
    EXPECT_EQ(cover->GetPatternImage()->size(), QSize(4, 4));
}

TEST_F(Insertion, TableChartAndFormulaArePlacedSelected)
{
    if (!RegisterFakes())
        GTEST_SKIP() << "the table, chart and formula kinds have classes of their own";
    doc.SetPenColor(Color(255, 0, 128, 0));

    PenNode* table = doc.InsertTable(QStringLiteral("Marks"), 3, 4);
    ASSERT_TRUE(table);
    auto* t = dynamic_cast<FakeTable*>(table);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows, 3);
    EXPECT_EQ(t->cols, 4);
    EXPECT_EQ(t->title, QStringLiteral("Marks"));
    EXPECT_EQ(table->GetColor(), Color(255, 0, 128, 0));
    // The table lands at 480..1440 by 360..720, which is 960 x 360 on the 1920 x 1080 screen.
    EXPECT_EQ(BoundsOf(table), RectLTRB(480, 360, 1440, 720));
    EXPECT_EQ(table->GetState(), StateSelected);

    DataTable data;
    data.SetTitle(QStringLiteral("Rain"));
    data.AddItem(QStringLiteral("May"), 3.5f, Color(255, 1, 2, 3));
    PenNode* chart = doc.InsertDataGraph(&data);
    ASSERT_TRUE(chart);
    // The chart lands at 960 x 450, from 480, 360.
    EXPECT_EQ(BoundsOf(chart), RectLTRB(480, 360, 1440, 810));
    EXPECT_EQ(dynamic_cast<FakeChart*>(chart)->data.items.size(), 1u);
    // Placing the chart cleared the table's selection.
    EXPECT_EQ(table->GetState(), StateNormal);   // the chart deselected it
    EXPECT_EQ(chart->GetState(), StateSelected);

    // The tool is set to Curve so that the switch to Select can be seen.
    doc.SetTool(ToolId::Curve);
    FakeRecord record;
    PenNode* formula = doc.InsertFormula(&record);
    ASSERT_TRUE(formula);
    // Layout receives 400..410 by 300..310, and FakeRecord extends that to 120 x 40, so the bounds
    // are 400..520 by 300..340.
    EXPECT_EQ(BoundsOf(formula), RectLTRB(400, 300, 520, 340));
    EXPECT_EQ(formula->GetState(), StateSelected);
    EXPECT_EQ(formula->GetColor(), Color(255, 0, 128, 0));
    EXPECT_EQ(doc.GetTool(), ToolId::Select);
    auto* f = dynamic_cast<FakeFormula*>(formula);
    ASSERT_TRUE(f && f->record);
    // The formula holds its own clone, not the caller's record.
    EXPECT_NE(f->record.get(), static_cast<IFormulaRecord*>(&record));
    EXPECT_EQ(static_cast<FakeRecord*>(f->record.get())->laidOutFrom, RectLTRB(400, 300, 410, 310));
    // A null record places nothing. The table, chart and formula make the count of 3.
    EXPECT_FALSE(doc.InsertFormula(nullptr));
    EXPECT_EQ(doc.Count(), 3);
}

TEST_F(Insertion, PathAnimationAsksForThePath)
{
    PenNode* n = doc.Add(Bar(1, 100, 100, 160, 120));
    n->SetState(StateSelected);
    // Effect 2 adds a step and keeps the Curve tool.
    doc.AddAnimationEffect(2);
    EXPECT_EQ(doc.GetTool(), ToolId::Curve);
    const size_t shownBefore = doc.shown.size();
    // Effect 4 switches to MotionPath and draws a request on the back buffer that is not layered.
    doc.AddAnimationEffect(4);
    EXPECT_EQ(doc.GetTool(), ToolId::MotionPath);
    ASSERT_TRUE(doc.Page()->GetAnimation());
    ASSERT_EQ(doc.Page()->GetAnimation()->GetStepCount(), 2);
    ASSERT_GT(doc.shown.size(), shownBefore);
    EXPECT_FALSE(doc.shown.back().layered);

    const QImage& back = doc.GetBackBuffer();
    // The grid line is black at (3, 3) and the space beside it is white.
    EXPECT_EQ(QColor(back.pixel(3, 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(back.pixel(4, 4)), QColor(Qt::white));
    EXPECT_EQ(QColor(back.pixel(back.width() - 2, 3)), QColor(Qt::white));   // the grid stops 3 short
    // The request sits in a white box a third of the way down, in red.
    int red = 0;
    // The band of 20 rows starting a third of the way down is scanned. Any pixel with red above
    // 200 and green and blue below 80 counts as red text.
    const int top = back.height() / 3;
    for (int y = top; y < top + 20; ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QColor c(back.pixel(x, y));
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 20);
    // The box behind the text is white at the band's top row in the middle.
    EXPECT_EQ(QColor(back.pixel(back.width() / 2, top)), QColor(Qt::white));

    // The trail the user then draws becomes the new step's path.
    PointList path;
    for (int i = 0; i < 5; ++i)
        path.emplace_back(10 * i, 0, uint8_t(1), i);
    doc.Page()->SetAnimationPath(path);
    // The path goes to step 1, the step added by effect 4, and not to step 0.
    EXPECT_EQ(doc.Page()->GetAnimation()->GetStep(1)->Path().size(), 5u);
}

// No pointer-up follows an insert from a button, a dialog, a drop or a hand-over: each is
// an undo state of its own, so one undo after a later change takes that change alone.
TEST_F(Insertion, EachPlacedInsertIsAnUndoStepOfItsOwn)
{
    // The result is not checked, because the inserts only need the kinds to exist, whether as
    // fakes or as real classes.
    RegisterFakes();   // or the kinds' own classes
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    const QString png = Png(QStringLiteral("p.png"));
    const QString file = File(QStringLiteral("f.bin"));
    // Every insert is paired with each follow-up below, giving 9 x 2 runs.
    struct Insert {
        const char* name;
        std::function<PenNode*(EditDoc&)> insert;
    } inserts[] = {
        {"text", [](EditDoc& d) { return d.InsertText(QStringLiteral("Lesson"), PointI(300, 300)); }},
        {"dropped picture", [&](EditDoc& d) { return d.InsertImageObject(&picture, RectLTRB(400, 400, 500, 500)); }},
        {"picture", [&](EditDoc& d) { d.answers.push_back({png}); return d.InsertPictures(); }},
        {"video", [&](EditDoc& d) { d.answers.push_back({file}); return d.InsertVideo(); }},
        {"flash", [&](EditDoc& d) { d.answers.push_back({file}); return d.InsertFlash(); }},
        {"office file", [&](EditDoc& d) { d.answers.push_back({file}); return d.InsertOfficeFile(); }},
        {"table", [](EditDoc& d) { return d.InsertTable(QStringLiteral("Marks"), 2, 3); }},
        {"chart", [](EditDoc& d) {
             DataTable data;
             data.AddItem(QStringLiteral("May"), 3.5f, Color(255, 1, 2, 3));
             return d.InsertDataGraph(&data);
         }},
        {"formula", [](EditDoc& d) {
             FakeRecord record;
             return d.InsertFormula(&record);
         }},
    };
    // What follows the insert, ending in its pointer-up: a second stroke, or a lasso
    // erasing the first stroke.
    struct Then {
        const char* name;
        std::function<void(EditDoc&)> act;
        // The bar type is 1. In the lasso case the loop 90..170 by 90..130 encloses the first bar
        // at 100..160 by 100..120 and removes it, leaving only the insert.
        std::vector<int> after;   // the page's kinds afterwards; 0 stands for the insert
    } thens[] = {
        {"stroke", [](EditDoc& d) { d.Add(Bar(1, 300, 700, 360, 720)); }, {1, 0, 1}},
        {"lasso erase", [](EditDoc& d) {
             LassoPath lasso;
             for (PointI p : {PointI(90, 90), PointI(170, 90), PointI(170, 130), PointI(90, 130), PointI(90, 90)})
                 lasso.AddPoint(p.x, p.y);
             EXPECT_EQ(lasso.EraseObjects(d.Page()), 1);
         }, {0}},
    };
    for (const Insert& in : inserts)
        for (const Then& then : thens) {
            SCOPED_TRACE(std::string(in.name) + " then " + then.name);
            EditDoc d;
            d.NewPage(Color(0xFFFFFFFFu));
            // These two saves stand for the start-up state and the first stroke's pointer-up. The
            // insert itself must add the next undo state.
            d.SaveUndoState();   // the start-up state
            d.Add(Bar(1, 100, 100, 160, 120));
            d.SaveUndoState();   // the first stroke's pointer-up
            PenNode* placed = in.insert(d);
            ASSERT_TRUE(placed);
            const int kind = placed->GetType();
            d.DeselectAll();   // the next press with a pen
            then.act(d);
            d.SaveUndoState();
            // kinds replaces each 0 with the type of the object just inserted.
            auto kinds = [&](std::vector<int> k) {
                for (int& t : k)
                    t = t ? t : kind;
                return k;
            };
            auto page = [&] {
                std::vector<int> k;
                for (const auto& o : d.Page()->Objects())
                    k.push_back(o->GetType());
                return k;
            };
            ASSERT_EQ(page(), kinds(then.after));
            d.Undo();
            // The first undo takes back only the follow-up, so the insert is still there.
            EXPECT_EQ(page(), kinds({1, 0}));
            d.Undo();
            // The second undo removes the insert and leaves the first bar.
            EXPECT_EQ(page(), kinds({1}));
            d.Redo();
            EXPECT_EQ(page(), kinds({1, 0}));
            d.Redo();
            EXPECT_EQ(page(), kinds(then.after));
            // A change after one undo keeps the insert.
            d.Undo();
            // A change after one undo drops the follow-up from the redo side, and the insert
            // stays.
            d.Add(Bar(1, 500, 700, 560, 720));
            d.SaveUndoState();
            EXPECT_EQ(page(), kinds({1, 0, 1}));
        }
}

// A placed text takes the pen colour, or the colour its editor showed.
TEST_F(Insertion, TextTakesThePenColourOrTheColourGiven)
{
    // A text inserted without a colour takes this default pen colour.
    doc.SetDefaultPenColor(Color(255, 0, 0, 255));
    PenNode* pen = doc.InsertText(QStringLiteral("Lesson"), PointI(50, 60));
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->GetColor(), Color(255, 0, 0, 255));
    // A colour passed with the text overrides the pen colour.
    PenNode* given = doc.InsertText(QStringLiteral("Lesson"), PointI(50, 160), Color(255, 0, 128, 0));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->GetColor(), Color(255, 0, 128, 0));
    auto opened = SavedAndOpened(doc);
    ASSERT_TRUE(opened);
    // Both colours come back after saving and opening.
    EXPECT_EQ(opened->At(0)->GetColor(), Color(255, 0, 0, 255));
    EXPECT_EQ(opened->At(1)->GetColor(), Color(255, 0, 128, 0));
}
