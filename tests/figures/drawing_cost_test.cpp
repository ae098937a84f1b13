// Objects of every kind as a damaged lesson may store them: the records the figures fuzzer
// starts from (one or more of each kind), their bounds replaced by ones no page holds. Each
// still opens, and drawing it asks of the painter (PaintWork.h) about what the same object
// on the page asks: nothing is drawn once per pixel of bounds that no screen shows.

#include "StrokeFake.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "PaintWork.h"
#include "PenNodeFactory.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace {

struct Seed {
    std::string name;
    QByteArray record;   // the first object's record
};

std::vector<Seed> Seeds()
{
    std::vector<Seed> out;
    const QDir dir(QStringLiteral(WB_SOURCE_DIR_PATH "/fuzz/seeds/fuzz_figures"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The first byte chooses the fuzzer's edits; the records follow.
        const QByteArray bytes = f.readAll();
        if (bytes.size() > 21)
            out.push_back({name.toStdString(), bytes.mid(1)});
    }
    return out;
}

// The record read with its stored bounds (x, y, width, height after the tag) replaced.
std::unique_ptr<PenNode> WithBounds(QByteArray record, const RectXYWH& b)
{
    const int32_t values[] = {b.X, b.Y, b.Width, b.Height};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            record[4 + 4 * i + k] = char(uint32_t(values[i]) >> (8 * k));
    DataStream ds(reinterpret_cast<const uint8_t*>(record.constData()), int(record.size()));
    return LoadPenNode(ds);
}

long long PainterWork(PenNode& node, int state)
{
    return paintwork::Work([&](QPainter& p) {
        node.SetState(state);
        node.Draw(p);
    });
}

class FiguresDrawingCost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterFigureKinds());
        SetStrokeSourceForTests(std::make_shared<FakeStrokes>(3));
    }
    void TearDown() override { SetStrokeSourceForTests(nullptr); }
};

TEST_F(FiguresDrawingCost, BoundsNoPageHoldsCostWhatThePageSizedObjectDoes)
{
    const std::vector<Seed> seeds = Seeds();
    ASSERT_GE(seeds.size(), 20u);
    const RectXYWH page(100, 100, 1700, 900);
    const struct {
        const char* name;
        RectXYWH bounds;
    } damaged[] = {
        {"the lesson that held the start", RectXYWH(10, 20, 7864420, 0)},
        {"as tall and no wider", RectXYWH(10, 20, 0, 7864420)},
        {"wide and flat", RectXYWH(2, 2, 1006632960, 12800)},
        {"wide and tall", RectXYWH(0, 0, 7864420, 7864420)},
        {"around the page", RectXYWH(-1000000000, -1000000000, 2000000000, 2000000000)},
    };
    int tried = 0;
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        auto onPage = WithBounds(seed.record, page);
        if (!onPage)
            continue;
        ++tried;
        for (int state : {int(StateNormal), int(StateSelected)}) {
            SCOPED_TRACE(state);
            const long long pageWork = PainterWork(*onPage, state);
            for (const auto& d : damaged) {
                SCOPED_TRACE(d.name);
                auto far = WithBounds(seed.record, d.bounds);
                ASSERT_NE(far, nullptr) << "a record that opens on the page opens with any bounds";
                EXPECT_LE(PainterWork(*far, state), 2 * pageWork + 2000) << "on the page: " << pageWork;
                far->Rotate(30.0f);
                EXPECT_LE(PainterWork(*far, state), 2 * pageWork + 2000) << "turned; on the page: " << pageWork;
                // Brought down to the page, or nearly or wholly flattened, by its matrix (the
                // visible area is then vast one way), it asks what the same object an eighth
                // the size does under the same view: nothing follows the stored size.
                const std::pair<const char*, std::function<void(PenNode&, float)>> views[] = {
                    {"brought down", [](PenNode& n, float k) { n.ScaleAt(0.0016f / k, 0.0016f / k, 0.0f, 0.0f); }},
                    {"flattened", [](PenNode& n, float k) { n.ScaleAt(1.0f, 0.0008f / k, 0.0f, 0.0f); }},
                    {"narrowed and turned",
                     [](PenNode& n, float k) {
                         n.ScaleAt(0.0008f / k, 1.0f, 0.0f, 0.0f);
                         n.Rotate(60.0f);
                     }},
                    {"flattened to a line and turned",
                     [](PenNode& n, float) {
                         n.ScaleAt(1.0f, 0.0f, 0.0f, 0.0f);
                         n.Rotate(30.0f);
                     }},
                };
                const RectXYWH& b = d.bounds;
                for (const auto& [view, apply] : views) {
                    auto eighth = WithBounds(seed.record, RectXYWH(b.X / 8, b.Y / 8, b.Width / 8, b.Height / 8));
                    auto whole = WithBounds(seed.record, b);
                    apply(*eighth, 1.0f);
                    apply(*whole, 8.0f);
                    const long long eighthWork = PainterWork(*eighth, state);
                    EXPECT_LE(PainterWork(*whole, state), 2 * eighthWork + 2000) << view << "; an eighth: " << eighthWork;
                }
            }
        }
    }
    EXPECT_GE(tried, 20);
}

} // namespace
