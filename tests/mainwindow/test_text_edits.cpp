// Editing a text object on the page changes its words and keeps all else it was; typing
// into one table cell after another keeps every cell's text, with the recogniser or without.

#include "MainWindowFixture.h"

#include "PageNode.h"
#include "PenNodeTable.h"
#include "PenNodeText.h"
#include "VirEdit.h"

#include <QTest>

#include <functional>

namespace {

// A recogniser that is always ready and recognises nothing: with it the pointer writes ink
// while the editor is open, as on a machine with handwriting installed.
struct ReadyRecognizer : IHWRecognizer {
    int Create(QWidget*) override { return 1; }
    int IsReady() const override { return 1; }
    void SetMaxAlternates(int) override {}
    void SelectRecognizer(const QString&) override {}
    void SetMode(int) override {}
    void Recognize(QStringList& out) override { out.clear(); }
    void Clear() override {}
    void ListRecognizers(QStringList& names) override { names << "Chinese"; }
};

class TextEditTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        CTessaroDlg::SetRecognizerSource({});
        MainWindowTest::TearDown();
    }
    void UseRecognizer(bool on)
    {
        if (on)
            CTessaroDlg::SetRecognizerSource([] { return std::make_unique<ReadyRecognizer>(); });
        else
            CTessaroDlg::SetRecognizerSource({});
    }
    void Click(int x, int y)
    {
        dlg->OnLButtonDown(x, y);
        tick += 10;
        dlg->OnLButtonUp(x, y);
        tick += 300;
    }
    PenNode_Text* TextAt(size_t i) const
    {
        return dynamic_cast<PenNode_Text*>(dlg->GetCurrentPage()->Objects()[i].get());
    }
};

// What an edit must keep of a text: all but its words.
struct TextState {
    QString text;
    Color color;
    FontSpec font;
    Matrix matrix;
    RectXYWH bounds;
    int32_t id = 0;
    QString link;
    int index = -1;

    static TextState Of(const PenNode_Text& t, const PageNode& page)
    {
        TextState s{t.GetText(), t.GetColor(), *t.GetFont(), t.GetMatrix(), t.GetBounds(), t.GetCreationTick(),
                    t.GetLink()};
        for (size_t i = 0; i < page.Objects().size(); ++i)
            if (page.Objects()[i].get() == &t)
                s.index = int(i);
        return s;
    }
};

void ExpectSameBut(const TextState& now, const TextState& was, const QString& words)
{
    EXPECT_EQ(now.text, words);
    EXPECT_EQ(now.color.GetValue(), was.color.GetValue());
    EXPECT_EQ(now.font.family, was.font.family);
    EXPECT_EQ(now.font.emSize, was.font.emSize);
    EXPECT_EQ(now.font.style, was.font.style);
    EXPECT_TRUE(now.matrix == was.matrix);
    EXPECT_EQ(now.bounds.X, was.bounds.X);
    EXPECT_EQ(now.bounds.Y, was.bounds.Y);
    EXPECT_EQ(now.bounds.Height, was.bounds.Height);
    EXPECT_EQ(now.id, was.id);
    EXPECT_EQ(now.link, was.link);
    EXPECT_EQ(now.index, was.index);
}

// A blue, 40 pt bold text turned 90 degrees, with a link, under a stroke; the pen then green
// and the text font 12 pt: every way of ending its edit changes only the words, again and
// again, and each undo gives back the text of before.
TEST_F(TextEditTest, AnEditChangesTheWordsAndKeepsAllElse)
{
    struct Ending {
        const char* name;
        bool recognizer;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"a click away", false, [this] { Click(700, 550); }},
        {"a tap away while the recogniser is ready", true, [this] { Click(700, 550); }},
        {"the select tool", false, [this] { dlg->SetTool(ToolId::Select); }},
        {"another tool", false, [this] { dlg->SetTool(ToolId::Curve); }},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        UseRecognizer(e.recognizer);
        CTessaroDlg& w = Start();
        w.SetPenColor(Color(255, 0, 0, 255));
        w.SetTextFont(FontSpec::FromPoints(QStringLiteral("DejaVu Sans"), 40.0f, FontSpec::Bold));
        PenNode* made = w.InsertText("Old", PointI(200, 200));
        ASSERT_NE(made, nullptr);
        made->SetLink(root + "/docs/sound.wav");
        w.RotateSelected(90.0f);
        Stroke({{600, 100}, {650, 150}, {700, 120}});   // above the text
        ASSERT_EQ(ObjectCount(), 2u);
        w.SaveUndoState();
        const TextState was = TextState::Of(*TextAt(0), *w.GetCurrentPage());
        const FontSpec small = FontSpec::FromPoints(QStringLiteral("DejaVu Sans"), 12.0f);

        QString words = "Old";
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            w.SetTool(ToolId::Select);
            w.DeselectAll();
            w.SetPenColor(Color(255, 0, 128, 0));
            w.SetTextFont(small);
            TextAt(0)->SetState(StateSelected);
            RectXYWH b;
            TextAt(0)->GetTransformedBounds(b);
            w.OnLButtonDblClk(b.X + b.Width / 2, b.Y + b.Height / 2);
            ASSERT_TRUE(w.TextEditor() && w.TextEditor()->IsVisible());
            EXPECT_EQ(w.TextEditor()->GetText(), words);
            // The editor shows the text in its own colour and size.
            EXPECT_EQ(w.TextEditor()->GetTextColor().GetValue(), was.color.GetValue());
            EXPECT_EQ(w.GetTextFont().emSize, 40.0f);
            QTest::keyClicks(&w, "!");
            words += "!";
            e.end();
            ASSERT_EQ(ObjectCount(), 2u);
            ASSERT_NE(TextAt(0), nullptr);
            ExpectSameBut(TextState::Of(*TextAt(0), *w.GetCurrentPage()), was, words);
            // The text font of before the edit is the one new texts take.
            EXPECT_EQ(w.GetTextFont().emSize, 12.0f);
        }
        for (const char* before : {"Old!!", "Old!", "Old"}) {
            w.Undo();
            ASSERT_EQ(ObjectCount(), 2u);
            ASSERT_NE(TextAt(0), nullptr);
            ExpectSameBut(TextState::Of(*TextAt(0), *w.GetCurrentPage()), was, before);
        }
        dlg.reset();
    }
}

// An edit that empties the text removes it; undo brings it back.
TEST_F(TextEditTest, AnEmptiedTextGoesAndComesBackWithUndo)
{
    CTessaroDlg& w = Start();
    w.InsertText("Gone", PointI(200, 200));
    w.SetTool(ToolId::Select);
    RectXYWH b;
    TextAt(0)->GetTransformedBounds(b);
    w.OnLButtonDblClk(b.X + 5, b.Y + 5);
    ASSERT_TRUE(w.TextEditor()->IsVisible());
    w.TextEditor()->SetText(QString());
    Click(700, 550);
    EXPECT_EQ(ObjectCount(), 0u);
    w.Undo();
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(TextAt(0)->GetText(), "Gone");
}

// A 3 x 3 table: a click on one cell after another, each followed by its digit, leaves
// every digit in its cell, whether the recogniser takes the pointer while a cell is edited
// or not.
TEST_F(TextEditTest, EveryCellTypedInOneAfterAnotherKeepsItsText)
{
    for (bool recognizer : {false, true}) {
        SCOPED_TRACE(recognizer ? "with the recogniser" : "without the recogniser");
        UseRecognizer(recognizer);
        CTessaroDlg& w = Start();
        auto* table = dynamic_cast<PenNode_Table*>(w.InsertTable("Table", 3, 3));
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetState(), StateSelected);
        w.SetTool(ToolId::Select);
        auto cellAt = [&](int row, int column) -> const PenNode_Table::Cell* {
            for (const auto& c : table->Cells())
                if (c->row == row && c->column == column)
                    return c.get();
            return nullptr;
        };
        const struct {
            int row, column;
            const char* digit;
        } typed[] = {{0, 0, "1"}, {0, 1, "2"}, {0, 2, "3"}, {1, 0, "4"}, {2, 2, "5"}};
        for (const auto& t : typed) {
            const PenNode_Table::Cell* cell = cellAt(t.row, t.column);
            ASSERT_NE(cell, nullptr);
            const PointI at = cell->rect.CenterPoint();
            Click(at.x, at.y);
            ASSERT_TRUE(w.TextEditor() && w.TextEditor()->IsVisible()) << t.digit;
            EXPECT_EQ(w.TextEditor()->GetOrigin(), PointI(cell->rect.left + 2, cell->rect.top + 2));
            QTest::keyClicks(&w, t.digit);
        }
        // A cell tapped again opens with its text, which the next tap leaves there.
        const PointI first = cellAt(0, 0)->rect.CenterPoint();
        Click(first.x, first.y);
        ASSERT_TRUE(w.TextEditor()->IsVisible());
        EXPECT_EQ(w.TextEditor()->GetText(), "1");
        QTest::keyClicks(&w, "0");
        const PointI second = cellAt(0, 1)->rect.CenterPoint();
        Click(second.x, second.y);
        EXPECT_EQ(w.TextEditor()->GetText(), "2");
        w.SetTool(ToolId::Curve);
        for (const auto& t : typed)
            EXPECT_EQ(cellAt(t.row, t.column)->text, t.row == 0 && t.column == 0 ? "10" : t.digit)
                << t.row << "," << t.column;
        EXPECT_EQ(cellAt(1, 1)->text, "");
        dlg.reset();
    }
}

} // namespace

namespace {

// A pinyin text shows the picture made from its words: a double click does not open it.
TEST_F(TextEditTest, APinyinTextIsNotOpenedForEditing)
{
    CTessaroDlg& w = Start();
    w.InsertText(QStringLiteral("中文"), PointI(200, 200));
    w.PhoneticizeText();
    ASSERT_EQ(ObjectCount(), 1u);
    PenNode* pinyin = w.GetCurrentPage()->Objects()[0].get();
    ASSERT_NE(pinyin->GetType(), ToolId::Text);
    pinyin->SetState(StateSelected);
    w.SetTool(ToolId::Select);
    RectXYWH b;
    pinyin->GetTransformedBounds(b);
    w.OnLButtonDblClk(b.X + b.Width / 2, b.Y + b.Height / 2);
    EXPECT_TRUE(!w.TextEditor() || !w.TextEditor()->IsVisible());
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(w.GetCurrentPage()->Objects()[0].get(), pinyin);
}

} // namespace

namespace {

// Two selected tables: a cell of one, then a cell of the other; each text lands in the
// cell it was typed in.
TEST_F(TextEditTest, TwoTablesEachKeepTheTextOfTheirOwnCell)
{
    CTessaroDlg& w = Start();
    auto* upper = dynamic_cast<PenNode_Table*>(w.InsertTable("Upper", 2, 2));
    ASSERT_NE(upper, nullptr);
    const RectXYWH b = upper->GetBounds();
    auto* lower = dynamic_cast<PenNode_Table*>(w.InsertTable("Lower", 2, 2));
    ASSERT_NE(lower, nullptr);
    // The second one below the first.
    lower->Translate(0.0f, float(b.Height + 20));
    upper->SetState(StateSelected);
    lower->SetState(StateSelected);
    w.SetTool(ToolId::Select);
    auto centre = [](const PenNode_Table& t, int index) {
        RectXYWH tb;
        t.GetTransformedBounds(tb);
        const RectLTRB r = t.Cells()[size_t(index)]->rect;
        const QPointF c = t.GetMatrix().Map(QPointF(r.CenterPoint().x, r.CenterPoint().y));
        return PointI(int(c.x()), int(c.y()));
    };
    const PointI a = centre(*upper, 0), c = centre(*lower, 3);
    Click(a.x, a.y);
    ASSERT_TRUE(w.TextEditor()->IsVisible());
    QTest::keyClicks(&w, "up");
    Click(c.x, c.y);
    ASSERT_TRUE(w.TextEditor()->IsVisible());
    QTest::keyClicks(&w, "down");
    w.SetTool(ToolId::Curve);
    EXPECT_EQ(upper->Cells()[0]->text, "up");
    EXPECT_EQ(lower->Cells()[3]->text, "down");
    EXPECT_EQ(upper->Cells()[3]->text, "");
    EXPECT_EQ(lower->Cells()[0]->text, "");
}

} // namespace
