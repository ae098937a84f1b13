// The custom-key bar on an injected 800 x 600 screen with fixture skins and keys.
#include "Clock.h"
#include "CustomKeysDlg.h"
#include "Folders.h"
#include "Injectors.h"
#include "SlideShowDetector.h"
#include "UserConfig.h"
#include "XmlWrapper.h"
#include "testsupport.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

namespace {

// Collects the ids of FunctionButtonEvents the bar posts. They arrive only when a test calls
// sendPostedEvents, so tests do that before reading ids. Any other event goes to QObject.
class FunctionReceiver : public QObject {
public:
    QList<int> ids;
    bool event(QEvent* e) override
    {
        if (e->type() == FunctionButtonEvent::eventType()) {
            ids << static_cast<FunctionButtonEvent*>(e)->id();
            return true;
        }
        return QObject::event(e);
    }
};

// Stands in for the main window: hidden means the board is hidden. ShowWithTransparentPage records
// the call and shows the board, so later clicks see it shown.
struct FakeHost : ICustomKeysHost {
    bool hidden = false;
    QStringList calls;
    bool IsMainWindowHidden() override { return hidden; }
    void ShowWithTransparentPage() override
    {
        calls << "ShowWithTransparentPage";
        hidden = false;
    }
};

// A slide show in front or not, as the test says; counts the questions.
struct FakeSlideShow : ISlideShowDetector {
    bool inFront = false;
    // Counts calls so a test can prove the detector was never consulted.
    int asked = 0;
    bool slideShowInFront() override
    {
        ++asked;
        return inFront;
    }
};

// Records the drag; a drop outside the bar hides the dragged key, as the main window does.
struct FakeDragHost : IButtonDragHost {
    QStringList calls;
    // Size of the picture handed to BeginDrag, checked against the 32 x 32 key picture.
    QSize imageSize;
    // Set by MakeBar so DropAt can hide the dragged key on the real bar.
    CCustomKeysDlg* bar = nullptr;
    void BeginDrag(int kind, const QImage& image, int id) override
    {
        calls << QStringLiteral("Begin %1 %2").arg(kind).arg(id);
        imageSize = image.size();
    }
    void DragTo(QPoint) override { calls << "To"; }
    void DropAt(QPoint) override
    {
        calls << "Drop";
        if (bar)
            bar->HideKey();
    }
    void EndDrag() override { calls << "End"; }
};

// Opaque red. Put into the middle skin at (0, 20), it shows where, and whether mirrored, the skin
// lands in a frame.
constexpr QRgb kMarker = 0xFFFF0000u;

class CustomKeysTest : public ::testing::Test {
protected:
    // Builds a scratch documents folder and program folder and an 800 x 600 screen. The skins are
    // 60 wide: the top one 16 high, the middle and bottom ones 40. Key pictures are 32 x 32 and
    // green (160).
    void SetUp() override
    {
        root = testsupport::scratchDir();
        QDir().mkpath(root + "/docs/Inkora");
        const QString icons = root + "/prog/UI/Icon";
        QDir().mkpath(icons);
        SetDocumentsFolderForTests(root + "/docs");
        SetProgramFolderForTests(root + "/prog");
        SetScreenSizeForTests(QSize(800, 600));
        WritePng(icons, "CustomTopDlg.png", 60, 16, QColor(0, 0, 200));
        WritePng(icons, "CustomBottomDlg.png", 60, 40, QColor(0, 0, 200));
        // The middle skin carries a marker pixel near its left edge.
        QImage middle(60, 40, QImage::Format_ARGB32);
        middle.fill(QColor(0, 0, 200));
        middle.setPixel(0, 20, kMarker);
        middle.save(icons + "/CustomMidDlg.png");
        for (int id : {20, 71, 115, 117})
            WritePng(icons, QStringLiteral("F%1.png").arg(id), 32, 32, QColor(0, 160, 0));
        WritePng(icons, "NormalBtBk.png", 32, 32, QColor(255, 255, 255, 40));
    }
    // Clears the folder and screen overrides so no later test inherits them.
    void TearDown() override
    {
        SetDocumentsFolderForTests({});
        SetProgramFolderForTests({});
        SetScreenSizeForTests(QSize());
    }
    // Each pair is (id, Show). The picture is named F<id>.png, and only keys with Show="1" are
    // placed on the bar.
    void WriteKeys(const QList<QPair<int, int>>& keys)
    {
        QString body;
        for (const auto& k : keys)
            body += QStringLiteral("<Key Tip=\"k\" Id=\"%1\" X=\"0\" Y=\"0\" W=\"32\" H=\"32\" N=\"F%1.png\" D=\"\" "
                                   "S=\"\" G=\"\" Show=\"%2\"/>")
                        .arg(k.first)
                        .arg(k.second);
        WriteTextFile(root + "/docs/Inkora/CustomToolBar.xml", "<C><B>" + body + "</B></C>");
    }
    std::unique_ptr<CCustomKeysDlg> MakeBar()
    {
        // The receiver, host and drag recorder are fixture members, so they outlive the bar
        // returned here.
        auto bar = std::make_unique<CCustomKeysDlg>(nullptr, &receiver, &host, &drag);
        drag.bar = bar.get();
        // OnInitDialog runs before show, as the bar's layout and frame come from it.
        bar->OnInitDialog();
        bar->show();
        return bar;
    }
    static std::vector<int> KeyTops(const CCustomKeysDlg& bar)
    {
        std::vector<int> tops;
        for (const auto& b : bar.FixedButtons())
            tops.push_back(b->GetRect().top);
        return tops;
    }
    // Press and release at one point, with no move between, so a click never becomes a drag.
    void Click(QWidget* w, QPoint at)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }

    QString root;
    FunctionReceiver receiver;
    FakeHost host;
    FakeDragHost drag;
};

TEST_F(CustomKeysTest, ThreeKeysMakeABarCentredAtTheLeftEdge)
{
    // Key 71 has Show 0, so three keys are placed at tops 8, 48 and 88, one 40-pixel step apart.
    WriteKeys({{20, 1}, {71, 0}, {115, 1}, {117, 1}});
    auto bar = MakeBar();
    // The bar is 157 high. Vertically it is centred: (600 - 157) / 2 = 221.
    EXPECT_EQ(bar->GetWindowRect(), RectLTRB(0, 221, 60, 221 + 157));
    EXPECT_EQ(KeyTops(*bar), std::vector<int>({8, 48, 88}));
    for (const auto& b : bar->FixedButtons())
        EXPECT_EQ(b->GetRect().left, 3);
    EXPECT_EQ(bar->FixedButtons()[1]->GetId(), 115);
    // The layered picture: the skin's marker on the left, a key's picture at its place.
    const QImage frame = bar->lastFrame();
    ASSERT_EQ(frame.size(), QSize(60, 157));
    // The middle skin starts at row 58, so its marker row 20 lands at 78. Key 115 spans columns
    // 3..35 and rows 48..80, so (19, 64) is its centre.
    EXPECT_EQ(frame.pixel(0, 58 + 20), kMarker);
    EXPECT_EQ(QColor(frame.pixel(19, 48 + 16)).green(), 160);
}

TEST_F(CustomKeysTest, WithoutKeysTheBarIsTheMiddleSkin)
{
    WriteKeys({{20, 0}});
    auto bar = MakeBar();
    // With no key shown only the 40-high middle skin remains, centred at (600 - 40) / 2 = 280.
    EXPECT_EQ(bar->GetWindowRect(), RectLTRB(0, 280, 60, 320));
    EXPECT_TRUE(bar->FixedButtons().empty());
}

// Twenty keys make a bar taller than 600, so the top is held at 0 instead of going negative.
TEST_F(CustomKeysTest, ManyKeysKeepTheTopOnTheScreen)
{
    QList<QPair<int, int>> keys;
    for (int i = 0; i < 20; ++i)
        keys.append({200 + i, 1});
    WriteKeys(keys);
    auto bar = MakeBar();
    EXPECT_EQ(bar->GetWindowRect().top, 0);
}

TEST_F(CustomKeysTest, TheStripBelowTheKeysMovesTheBarAcrossAndMirrorsItsSkin)
{
    WriteKeys({{20, 1}, {115, 1}, {117, 1}});
    auto bar = MakeBar();
    EXPECT_EQ(bar->GetSideHandle(), RectLTRB(3, 127, 35, 157));
    // (10, 140) lies in the side handle below the keys. The bar moves to the right edge, 800 - 60
    // = 740, and the keys move to column 26.
    Click(bar.get(), QPoint(10, 140));
    EXPECT_EQ(bar->GetSide(), 1);
    EXPECT_EQ(bar->GetWindowRect(), RectLTRB(740, 221, 800, 378));
    for (const auto& b : bar->FixedButtons())
        EXPECT_EQ(b->GetRect().left, 26);
    const QImage frame = bar->lastFrame();
    // The skin is mirrored: the marker moves from column 0 to column 59.
    EXPECT_EQ(frame.pixel(59, 58 + 20), kMarker);
    EXPECT_NE(frame.pixel(0, 58 + 20), kMarker);
    QCoreApplication::sendPostedEvents(&receiver);
    // A handle click posts no function id.
    EXPECT_TRUE(receiver.ids.isEmpty());
    // And back, from the strip under the keys on the right.
    Click(bar.get(), QPoint(40, 150));
    EXPECT_EQ(bar->GetSide(), 0);
    EXPECT_EQ(bar->GetWindowRect().left, 0);
}

TEST_F(CustomKeysTest, TheSlideHandleTogglesFortyPixelsOnBothSides)
{
    WriteKeys({{20, 1}, {115, 1}, {117, 1}});
    auto bar = MakeBar();
    // p = (157 - 40) / 2 = 58.
    EXPECT_EQ(bar->GetSlideHandle(), RectLTRB(40, 58, 60, 98));
    Click(bar.get(), QPoint(50, 70));
    EXPECT_EQ(bar->GetWindowRect().left, -40);
    Click(bar.get(), QPoint(50, 70));
    EXPECT_EQ(bar->GetWindowRect().left, 0);
    Click(bar.get(), QPoint(10, 140));   // to the right edge
    EXPECT_EQ(bar->GetSlideHandle(), RectLTRB(0, 58, 20, 98));
    Click(bar.get(), QPoint(10, 70));
    // On the right edge the handle is the left 20 columns, and the hidden position is 740 + 40 =
    // 780.
    EXPECT_EQ(bar->GetWindowRect().left, 780);
    Click(bar.get(), QPoint(10, 70));
    EXPECT_EQ(bar->GetWindowRect().left, 740);
}

TEST_F(CustomKeysTest, AClickPostsTheKeysFunction)
{
    WriteKeys({{20, 1}, {115, 1}, {117, 1}});
    auto bar = MakeBar();
    // (19, 64) hits key 115 in row 1 and (19, 104) hits key 117 in row 2.
    Click(bar.get(), QPoint(19, 64));
    Click(bar.get(), QPoint(19, 104));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.ids, QList<int>({115, 117}));
    // With the board shown, no click calls the host.
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(CustomKeysTest, APenKeyOverTheDesktopBringsTheBoardBackFirst)
{
    WriteKeys({{20, 1}, {115, 1}});
    auto bar = MakeBar();
    host.hidden = true;
    // With the board hidden, key 20 brings the board back before its id is posted; key 115 posts
    // its id without that call.
    Click(bar.get(), QPoint(19, 64));   // 115: the board stays away
    EXPECT_TRUE(host.calls.isEmpty());
    Click(bar.get(), QPoint(19, 24));   // 20
    EXPECT_EQ(host.calls, QStringList({"ShowWithTransparentPage"}));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.ids, QList<int>({115, 20}));
}

TEST_F(CustomKeysTest, AKeyDraggedOffLeavesTheBarButNotTheProfile)
{
    WriteTextFile(root + "/docs/Inkora/UserConfig.xml",
                  "<U CurName=\"Bob\"><User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"20_115_117_\"/></U>");
    WriteKeys({{20, 1}, {115, 1}, {117, 1}});
    auto bar = MakeBar();
    // The first move starts the drag (Begin, kind 5, id 115) and the second reports it ("To"). The
    // release at x 300, outside the 60-wide bar, drops the key.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(19, 64));
    QTest::mouseMove(bar.get(), QPoint(80, 64));
    QTest::mouseMove(bar.get(), QPoint(300, 64));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(300, 64));
    EXPECT_EQ(drag.calls, QStringList({"Begin 5 115", "To", "Drop"}));
    EXPECT_EQ(drag.imageSize, QSize(32, 32));
    ASSERT_EQ(bar->FixedButtons().size(), 2u);
    // One key fewer: 157 - 40 = 117.
    EXPECT_EQ(bar->GetWindowRect().Height(), 117);
    // The shown-keys text loses 115, while the profile read from UserConfig.xml still lists 20,
    // 115 and 117.
    EXPECT_EQ(CUserConfig::ShownKeysText(), "20_117_");
    CUserConfig profile;
    std::vector<int> keys;
    profile.GetUserKeys(keys);
    EXPECT_EQ(keys, std::vector<int>({20, 115, 117}));
    QCoreApplication::sendPostedEvents(&receiver);
    // A press that became a drag posts no function id.
    EXPECT_TRUE(receiver.ids.isEmpty());
}

TEST_F(CustomKeysTest, ADragReleasedOverTheBarEndsWithoutADrop)
{
    WriteKeys({{20, 1}, {115, 1}});
    auto bar = MakeBar();
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(19, 24));
    QTest::mouseMove(bar.get(), QPoint(19, 44));   // between the keys, still on the bar
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(19, 44));
    // A release over the bar ends the drag without a drop, so both keys stay.
    EXPECT_EQ(drag.calls, QStringList({"Begin 5 20", "End"}));
    EXPECT_EQ(bar->FixedButtons().size(), 2u);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.ids.isEmpty());
}

TEST_F(CustomKeysTest, ShowKeyAddsAKeyAndReloadFollowsTheFile)
{
    WriteKeys({{20, 1}, {71, 0}, {115, 1}});
    auto bar = MakeBar();
    // A key shown again takes its place in file order, between 20 and 115, and the bar is back to
    // 157.
    bar->ShowKey(71);
    ASSERT_EQ(bar->FixedButtons().size(), 3u);
    EXPECT_EQ(bar->FixedButtons()[1]->GetId(), 71);
    EXPECT_EQ(bar->GetWindowRect().Height(), 157);
    bar->ShowKey(999);   // not a key of the file: nothing
    EXPECT_EQ(bar->FixedButtons().size(), 3u);
    WriteKeys({{20, 0}, {71, 0}, {115, 1}});
    // ReloadKeys rereads the file: only 115 is left, 157 - 2 * 40 = 77 high.
    bar->ReloadKeys();
    EXPECT_EQ(bar->FixedButtons().size(), 1u);
    EXPECT_EQ(bar->GetWindowRect().Height(), 77);
}

TEST_F(CustomKeysTest, EnterAndEscStopAtTheBar)
{
    WriteKeys({{20, 1}});
    auto bar = MakeBar();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &e);
        // The bar accepts Return, Enter and Escape, so they go no further than the bar.
        EXPECT_TRUE(e.isAccepted()) << key;
    }
}

TEST_F(CustomKeysTest, TheKeyFileComesFromTheTemplate)
{
    // With no user file, the program folder's template is read and copied into the documents
    // folder.
    QFile::remove(root + "/docs/Inkora/CustomToolBar.xml");
    WriteTextFile(root + "/prog/UI/CustomToolBar.xml",
                  "<C><B><Key Tip=\"k\" Id=\"20\" X=\"0\" Y=\"0\" W=\"32\" H=\"32\" N=\"F20.png\" D=\"\" S=\"\" G=\"\" "
                  "Show=\"1\"/></B></C>");
    auto bar = MakeBar();
    EXPECT_EQ(bar->FixedButtons().size(), 1u);
    EXPECT_TRUE(QFile::exists(root + "/docs/Inkora/CustomToolBar.xml"));
}

// Over a slide show with the board hidden the pen, lasso-eraser and page keys become the slide
// show's own shortcuts and reach no board; every other key, and every key while the board is
// shown or no slide show runs, goes to the main window as before.
TEST_F(CustomKeysTest, TheSlideShowColumn)
{
    // All ten keys are shown, so each key's row is its index in this list.
    const QList<int> ids = {20, 21, 22, 23, 24, 25, 71, 115, 117, 118};
    QList<QPair<int, int>> keys;
    for (int id : ids) {
        keys.append({id, 1});
        WritePng(root + "/prog/UI/Icon", QStringLiteral("F%1.png").arg(id), 32, 32, QColor(0, 160, 0));
    }
    WriteKeys(keys);
    auto bar = MakeBar();
    auto detector = std::make_unique<FakeSlideShow>();
    auto injector = std::make_unique<RecordingInjector>();
    FakeSlideShow* slideShow = detector.get();
    RecordingInjector* sent = injector.get();
    bar->SetSlideShowDriver(std::move(detector), std::move(injector));

    // Each shortcut is pressed and released in full, Ctrl down first and up last.
    const std::vector<std::string> ctrlP = {"key Ctrl down", "key P down", "key P up", "key Ctrl up"};
    const std::vector<std::string> ctrlE = {"key Ctrl down", "key E down", "key E up", "key Ctrl up"};
    const std::vector<std::string> none;
    struct Case {
        int id;
        bool hidden;
        bool inFront;
        std::vector<std::string> keys;   // sent to the slide show
        bool posted;                     // the id reaches the main window
        bool board;                      // a transparent page brings the board back
    };
    const Case cases[] = {
        {20, true, true, ctrlP, false, false},
        {21, true, true, ctrlP, false, false},
        {22, true, true, ctrlP, false, false},
        {23, true, true, ctrlP, false, false},
        {25, true, true, ctrlP, false, false},
        {71, true, true, ctrlE, false, false},
        // Released as well as pressed: a key left down would repeat through the slides.
        {117, true, true, {"key Left down", "key Left up"}, false, false},
        {118, true, true, {"key Right down", "key Right up"}, false, false},
        {24, true, true, none, true, false},
        {115, true, true, none, true, false},
        // The board in front: the keys are the board's.
        {117, false, true, none, true, false},
        {20, false, true, none, true, false},
        // No slide show: a pen key brings the board back, a page key goes to it.
        {20, true, false, none, true, true},
        {71, true, false, none, true, false},
        {118, true, false, none, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.hidden ? " board hidden" : " board shown")
                                        << (c.inFront ? ", slide show in front" : ", no slide show"));
        // Every recorder is reset per row, so each row's expectations stand alone.
        host.hidden = c.hidden;
        host.calls.clear();
        slideShow->inFront = c.inFront;
        sent->clear();
        receiver.ids.clear();
        const int row = int(ids.indexOf(c.id));
        // y 24 is the centre of row 0; kKeyStep moves it down one key per row.
        Click(bar.get(), QPoint(19, 24 + CCustomKeysDlg::kKeyStep * row));
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_EQ(sent->text(), c.keys);
        EXPECT_EQ(receiver.ids, c.posted ? QList<int>{c.id} : QList<int>{});
        EXPECT_EQ(host.calls, c.board ? QStringList{"ShowWithTransparentPage"} : QStringList{});
    }
    // With the board shown the display is not asked at all.
    host.hidden = false;
    slideShow->asked = 0;
    Click(bar.get(), QPoint(19, 24));
    // The detector is consulted only while the board is hidden.
    EXPECT_EQ(slideShow->asked, 0);
}

// A slide show the bar cannot send keys to leaves the keys to the board.
TEST_F(CustomKeysTest, WithoutAKeySenderTheKeysStayTheBoards)
{
    WriteKeys({{117, 1}});
    auto bar = MakeBar();
    auto detector = std::make_unique<FakeSlideShow>();
    detector->inFront = true;
    // A detector with no injector: the slide show is in front but no keys can be sent to it.
    bar->SetSlideShowDriver(std::move(detector), nullptr);
    host.hidden = true;
    Click(bar.get(), QPoint(19, 24));
    QCoreApplication::sendPostedEvents(&receiver);
    // The id goes to the main window as if no slide show ran.
    EXPECT_EQ(receiver.ids, QList<int>{117});
}

} // namespace
