// The stroke dialog over a scripted record: edits, clicks on the preview, the replay, OK
// and Cancel.

#include "StrokeSettingDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shared by the record and the test: calls holds every logged call in order, and hits holds each
// point HitStroke received.
struct Log {
    QStringList calls;
    std::vector<std::pair<int, int>> hits;
};

// A record of `strokes` strokes that logs what the dialog asks of it.
class FakeRecord : public IStrokeOrder {
public:
    FakeRecord(Log& log, int strokes) : log_(log), strokes_(strokes) {}
    // The Log is held by reference, so a clone, copied member by member, logs into the same Log as
    // the record it came from.
    std::unique_ptr<IStrokeOrder> Clone() const override { return std::make_unique<FakeRecord>(*this); }
    QString GetCharacter() const override { return character_; }
    void SetCharacter(const QString& c) override
    {
        // Keeps only the first character and logs it after that cut, so "口字" logs as SetCharacter
        // 口.
        character_ = c.left(1);
        log_.calls << "SetCharacter " + character_;
    }
    void Reset() override
    {
        order_.clear();
        log_.calls << "Reset";
    }
    // Logs the call and always reports false.
    bool ResetOrder() override
    {
        log_.calls << "ResetOrder";
        return false;
    }
    int CountStrokes() const override { return strokes_; }
    std::unique_ptr<QImage> DrawAll() const override
    {
        log_.calls << "DrawAll";
        return Picture(Qt::green);
    }
    std::unique_ptr<QImage> DrawUpTo(int k) const override
    {
        log_.calls << QStringLiteral("DrawUpTo %1").arg(k);
        return Picture(Qt::blue);
    }
    // Each hit logs its point, hands back a red mark and appends the number of hits so far to
    // order_, so the first hit adds 1 and the second adds 2; it always reports 1.
    int HitStroke(std::unique_ptr<QImage>& out, int x, int y) override
    {
        log_.hits.push_back({x, y});
        out = Picture(Qt::red);
        order_.push_back(int(log_.hits.size()));
        return 1;
    }
    // Public so the apply callback can read it; starting at {4, 5} shows whether OK kept, cleared
    // or extended the order the dialog was given.
    std::vector<int> order_{4, 5};

private:
    // A 200 x 200 transparent image with one coloured pixel at (100, 100); the tests read that
    // pixel to tell which drawing the preview shows.
    static std::unique_ptr<QImage> Picture(QColor c)
    {
        auto img = std::make_unique<QImage>(200, 200, QImage::Format_ARGB32_Premultiplied);
        img->fill(Qt::transparent);
        img->setPixelColor(100, 100, c);
        return img;
    }
    Log& log_;
    int strokes_;
    QString character_ = QStringLiteral("我");
};

// What the apply callback saw: how often it ran, and the character and order of the record it was
// handed.
struct Applied {
    int calls = 0;
    QString character;
    std::vector<int> order;
};

// applied is captured by reference, so it must outlive every call the dialog makes to the
// callback.
std::unique_ptr<CStrokeSettingDlg> Dialog(Log& log, Applied& applied, int strokes = 5)
{
    return std::make_unique<CStrokeSettingDlg>(std::make_unique<FakeRecord>(log, strokes),
                                               [&applied](const IStrokeOrder& r) {
                                                   ++applied.calls;
                                                   applied.character = r.GetCharacter();
                                                   // A dynamic_cast of a reference throws std::bad_cast
                                                   // if the record handed over is not a FakeRecord.
                                                   applied.order = dynamic_cast<const FakeRecord&>(r).order_;
                                               });
}

TEST(StrokeDialog, OpensOnTheRecordWithoutTouchingItsOrder)
{
    Log log;
    Applied applied;
    auto dlg = Dialog(log, applied);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("笔画设置"));
    EXPECT_EQ(dlg->Edit()->text(), QStringLiteral("我"));
    // Opening draws the whole character once and asks nothing else of the record.
    EXPECT_EQ(log.calls, QStringList{"DrawAll"});
    EXPECT_EQ(dlg->Preview()->Canvas().pixelColor(100, 100), QColor(Qt::green));
    // OK straight away keeps the object's order.
    dlg->OkButton()->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(applied.calls, 1);
    EXPECT_EQ(applied.order, (std::vector<int>{4, 5}));
}

TEST(StrokeDialog, EditingResetsAndKeepsTheFirstCharacter)
{
    Log log;
    Applied applied;
    auto dlg = Dialog(log, applied);
    log.calls.clear();
    dlg->Edit()->setText(QStringLiteral("口字"));
    // The text change leads to Reset, then SetCharacter, then a full redraw; Reset empties order_,
    // which is why OK then applies an empty order.
    EXPECT_EQ(log.calls, (QStringList{"Reset", "SetCharacter 口", "DrawAll"}));
    dlg->OkButton()->click();
    EXPECT_EQ(applied.character, QStringLiteral("口"));
    EXPECT_TRUE(applied.order.empty());
}

TEST(StrokeDialog, ClicksPickStrokesInPreviewCoordinates)
{
    Log log;
    Applied applied;
    auto dlg = Dialog(log, applied);
    // The preview's content starts one pixel inside its position, so a content point in dialog
    // coordinates is origin plus that point.
    const QPoint origin = dlg->Preview()->pos() + QPoint(1, 1);
    QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, origin + QPoint(30, 40));
    QTest::mouseClick(dlg->Preview(), Qt::LeftButton, {}, QPoint(61, 71));
    ASSERT_EQ(log.hits.size(), 2u);
    EXPECT_EQ(log.hits[0], std::make_pair(30, 40));
    // The click at preview point (61, 71) reaches the record as (60, 70), one less on each axis.
    EXPECT_EQ(log.hits[1], std::make_pair(60, 70));
    // The red mark goes over what was shown.
    EXPECT_EQ(dlg->Preview()->Canvas().pixelColor(100, 100), QColor(Qt::red));
    // Reset clears the record and redraws it whole.
    dlg->ResetButton()->click();
    EXPECT_EQ(log.calls.mid(log.calls.size() - 2), (QStringList{"Reset", "DrawAll"}));
}

TEST(StrokeDialog, PreviewOfFiveStrokesTakesFiveTicksThenShowsAll)
{
    Log log;
    Applied applied;
    auto dlg = Dialog(log, applied, 5);
    log.calls.clear();
    dlg->PreviewButton()->click();
    // Starting the replay draws the character whole, resets the record's order, starts a
    // one-second timer and blanks the preview to white.
    EXPECT_EQ(log.calls, (QStringList{"DrawAll", "ResetOrder"}));
    EXPECT_TRUE(dlg->Timer().isActive());
    EXPECT_EQ(dlg->Timer().interval(), 1000);
    EXPECT_EQ(dlg->Preview()->Canvas().pixelColor(100, 100), QColor(Qt::white));
    // Clicks during the replay change nothing.
    QTest::mouseClick(dlg->Preview(), Qt::LeftButton, {}, QPoint(61, 71));
    EXPECT_TRUE(log.hits.empty());
    log.calls.clear();
    // Six ticks for five strokes: ticks one to five draw up to strokes 0 to 4, and the sixth draws
    // the whole character and stops the timer.
    for (int i = 0; i < 6; ++i)
        dlg->OnTimer();
    EXPECT_EQ(log.calls, (QStringList{"DrawUpTo 0", "DrawUpTo 1", "DrawUpTo 2", "DrawUpTo 3", "DrawUpTo 4",
                                      "DrawAll"}));
    EXPECT_FALSE(dlg->Timer().isActive());
    EXPECT_EQ(dlg->IsPlaying(), 0);
}

TEST(StrokeDialog, CancelAppliesNothing)
{
    Log log;
    Applied applied;
    auto dlg = Dialog(log, applied);
    // A hit changes the record, yet Cancel still makes no call to the apply callback.
    QTest::mouseClick(dlg->Preview(), Qt::LeftButton, {}, QPoint(61, 71));
    dlg->CancelButton()->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(applied.calls, 0);
}

} // namespace
