// Every physics, chemistry and motion-game kind on a page saved as ".inkd" and opened
// again: the same records and the same pixels, with handles moved and the figure turned.

#include "../document/DocHost.h"

#include "SubjectFigureTesting.h"

#include "PenNodeChemicalFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "PenNodeType.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace subjecttest;

namespace {

struct KindCase {
    int tag;
    int kind;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << "tag " << c.tag << " kind " << c.kind;
}

std::string Name(const ::testing::TestParamInfo<KindCase>& info)
{
    const char* cls = info.param.tag == PenNodeType::ChemicalFigure ? "Chemical"
                      : info.param.tag == PenNodeType::PhysicalFigure ? "Physical"
                                                                        : "Game";
    return std::string(cls) + std::to_string(info.param.kind);
}

std::vector<KindCase> AllKinds()
{
    std::vector<KindCase> all;
    for (int k = 0; k < PenNode_ChemicalFigure::kKindCount; ++k)
        all.push_back({PenNodeType::ChemicalFigure, k});
    for (int k = 0; k < 8; ++k)
        all.push_back({PenNodeType::PhysicalFigure, k});
    all.push_back({PenNodeType::PhyMovement, 0});
    return all;
}

// The figure as a user leaves it: placed, its movable part, level or paddle dragged, and
// turned when asked.
std::unique_ptr<PenNode> Placed(const KindCase& c, float turn)
{
    const int l = 60, t = 50, r = 300, b = 330;
    std::unique_ptr<PenNode_FixFigure> f;
    int dx = 15, dy = 25;
    if (c.tag == PenNodeType::ChemicalFigure) {
        f = std::make_unique<PenNode_ChemicalFigure>();
        f->SetColor(Color(0, 0, 160));
        dx = -10;
        dy = 30;
    } else if (c.tag == PenNodeType::PhysicalFigure) {
        f = std::make_unique<PenNode_PhysicalFigure>();
        f->SetColor(Color(160, 0, 0));
    }
    if (f) {
        f->SetKind(c.kind);
        f->SetFigureRect(l, t, r, b);
        Render(*f);
        f->OnHandleClick(104);
        f->DragHandle(200, 200, 200 + dx, 200 + dy);
    } else {
        auto g = std::make_unique<PenNode_PhyMovement>();
        g->SetColor(Color(0, 120, 0));
        g->SetFigureRect(l, t, r + 100, b + 100);
        g->SetState(StateSelected);
        g->Step(PenNode_PhyMovement::kStepMs);
        g->Step(PenNode_PhyMovement::kStepMs);
        g->OnHandleClick(105);
        g->DragHandle(200, 200, 170, 210);
        g->SetState(StateNormal);
        f = std::move(g);
    }
    if (turn != 0.0f)
        f->Rotate(turn);
    return f;
}

QImage Pixels(PageNode* page)
{
    QImage img(640, 560, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    page->Draw(p);
    return img;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SubjectDocument : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        RegisterFigureKinds();
        ResetRememberedChemicalWidths();
        dir_ = testsupport::scratchDir();
        QDir().mkpath(dir_ + "/temp");
        SetPrivateTempFolderForTests(dir_ + "/temp/");
    }
    void TearDown() override { ResetRememberedChemicalWidths(); }

    std::unique_ptr<TestDoc> NewDoc()
    {
        auto doc = std::make_unique<TestDoc>();
        doc->pageW = 640;
        doc->pageH = 560;
        return doc;
    }
    // Saves the document as name and opens it in a new one, which holds the one figure.
    std::unique_ptr<TestDoc> Reopened(TestDoc& doc, const QString& name)
    {
        const QString path = dir_ + "/" + name;
        EXPECT_TRUE(doc.SaveFile(path));
        // The remembered widths of the layered flame and gas generator come from the file alone.
        ResetRememberedChemicalWidths();
        auto opened = NewDoc();
        EXPECT_TRUE(opened->LoadFile(path));
        PageNode* page = opened->GetCurrentPage();
        EXPECT_TRUE(page && page->Objects().size() == 1u);
        return page && page->Objects().size() == 1u ? std::move(opened) : nullptr;
    }
    static PenNode& Only(TestDoc& doc) { return *doc.GetCurrentPage()->Objects()[0]; }

    QString dir_;
};

// Saved and opened, the figure has the same record and draws the same pixels; a turned
// figure, whose matrix the file keeps as text, does so from its first reading on.
TEST_P(SubjectDocument, PageSavedAndOpenedKeepsRecordsAndPixels)
{
    const KindCase c = GetParam();
    for (const float turn : {0.0f, 30.0f}) {
        SCOPED_TRACE(turn);
        auto doc = NewDoc();
        doc->NewPage(Color(255, 255, 255, 255));
        doc->AddObjectToPage(Placed(c, turn));
        auto first = Reopened(*doc, QStringLiteral("first.inkd"));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Only(*first).GetType(), c.tag);
        EXPECT_EQ(static_cast<PenNode_FixFigure&>(Only(*first)).GetKind(), c.kind);
        // The original, or the first reading of a turned one.
        TestDoc& reference = turn == 0.0f ? *doc : *first;
        auto again = Reopened(*first, QStringLiteral("second.inkd"));
        ASSERT_NE(again, nullptr);
        TestDoc& compared = turn == 0.0f ? *first : *again;
        const QImage before = Pixels(reference.GetCurrentPage()), after = Pixels(compared.GetCurrentPage());
        EXPECT_EQ(testsupport::hex(Record(Only(compared))), testsupport::hex(Record(Only(reference))));
        EXPECT_EQ(DifferentPixels(before, after), 0);
        QImage blank(before.size(), before.format());
        blank.fill(Qt::white);
        EXPECT_GT(DifferentPixels(before, blank), 100) << "the figure drew nothing";
        EXPECT_EQ(testsupport::hex(FileBytes(dir_ + "/first.inkd")), testsupport::hex(FileBytes(dir_ + "/second.inkd")));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SubjectDocument, ::testing::ValuesIn(AllKinds()), Name);

} // namespace
