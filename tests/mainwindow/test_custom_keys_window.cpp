// The main window's side of the custom-key bar and the profiles: drops of keys and
// toolbar buttons, pen keys over the desktop, the profile's document folder.
#include "CustomKeysDlg.h"
#include "MainWindowFixture.h"
#include "BaseHelpers.h"
#include "Injectors.h"
#include "PendingCommands.h"
#include "SlideShowDetector.h"
#include "TessaroFunctions.h"
#include "UserConfig.h"
#include "UserDlg.h"
#include "XmlWrapper.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <QPainter>
#include <QTest>

#include <functional>
#include <set>
#include <utility>

namespace {

// Starts the main window against a test folder that SetUp lays out. It holds skin and key pictures
// under prog/UI/Icon, a bar file listing keys 20, 71, 115 and 117 with 71 marked hidden, and a
// profile template whose keys are 20, 115 and 117. Tests act on the window's custom-key bar
// through drags, clicks and menu commands, and read it back as its ordered button ids. The working
// copies live under docs/Inkora, so a test that edits or removes them changes what the next start
// or refresh reads. StartBeforeFirstFrame gives a window before its first frame, when the bar does
// not exist yet.
class CustomKeysWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const QString icons = root + "/prog/UI/Icon";
        QDir().mkpath(icons);
        QDir().mkpath(root + "/docs/Inkora");
        for (const char* name : {"CustomTopDlg.png", "CustomMidDlg.png", "CustomBottomDlg.png"}) {
            QImage skin(60, QString(name) == "CustomTopDlg.png" ? 16 : 40, QImage::Format_ARGB32);
            skin.fill(QColor(0, 0, 200));
            skin.save(icons + "/" + name);
        }
        QString keys;
        for (int id : {20, 71, 115, 117}) {
            QImage picture(32, 32, QImage::Format_ARGB32);
            picture.fill(QColor(0, 160, 0));
            picture.save(icons + QStringLiteral("/F%1.png").arg(id));
            keys += QStringLiteral("<Key Tip=\"k\" Id=\"%1\" X=\"0\" Y=\"0\" W=\"32\" H=\"32\" N=\"F%1.png\" D=\"\" "
                                   "S=\"\" G=\"\" Show=\"%2\"/>")
                        .arg(id)
                        .arg(id == 71 ? 0 : 1);
        }
        WriteFile(root + "/prog/UI/CustomToolBar.xml", "<C><B>" + keys + "</B></C>");
        WriteFile(root + "/prog/UI/UserConfig.xml",
                  "<U CurName=\"Administer\"><User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_115_117_\"/></U>");
    }
    // A failed ASSERT here returns from WriteFile only, not from the calling test, so the failure
    // shows up alongside the checks that follow.
    static void WriteFile(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The ids of the bar's fixed buttons in shown order, the form every bar check compares
    // against.
    static std::vector<int> BarIds(CTessaroDlg& w)
    {
        std::vector<int> ids;
        for (const auto& b : w.CustomKeys()->FixedButtons())
            ids.push_back(b->GetId());
        return ids;
    }
};

TEST_F(CustomKeysWindowTest, TheBarIsMadeAtStartUpAndGoesWithTheProgram)
{
    // Key 71 is not on the bar: its Show is 0 and the profile lists only 20, 115 and 117. Starting
    // copies the bar file into docs/Inkora. OnMenu(1001, 114) is the command that
    // AnExitBeforeTheFirstFrameMakesNoBar shows asking to quit, and here it hides the bar.
    CTessaroDlg& w = Start();
    ASSERT_NE(w.CustomKeys(), nullptr);
    EXPECT_TRUE(w.CustomKeys()->isVisible());
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 115, 117}));
    EXPECT_EQ(w.CustomKeys()->GetWindowRect(), RectLTRB(0, 221, 60, 378));
    EXPECT_TRUE(QFile::exists(root + "/docs/Inkora/CustomToolBar.xml"));
    w.OnMenu(1001, 114);
    EXPECT_FALSE(w.CustomKeys()->isVisible());
}

TEST_F(CustomKeysWindowTest, AToolbarButtonDroppedOnThePageJoinsTheBar)
{
    CTessaroDlg& w = Start();
    w.show();
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 160, 0));
    // A kind-6 drag carries key 71 with a 32-pixel picture. DragTo draws a frame, and the drop on
    // the page puts 71 on the bar between 20 and 115.
    w.BeginDrag(6, picture, 71);
    EXPECT_EQ(w.DragHelper()->GetImageSize(), 32);
    w.DragTo(QPoint(400, 300));
    EXPECT_FALSE(w.DragHelper()->LastFrame().isNull());
    w.DropAt(QPoint(400, 300));
    EXPECT_FALSE(w.DragHelper()->IsDragging());
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 71, 115, 117}));
    // The profile keeps its keys: only the bar's file changed.
    CUserConfig profile;
    std::vector<int> keys;
    profile.GetUserKeys(keys);
    EXPECT_EQ(keys, std::vector<int>({20, 115, 117}));
}

TEST_F(CustomKeysWindowTest, AKeyDraggedOffTheBarLeavesIt)
{
    CTessaroDlg& w = Start();
    w.show();
    CCustomKeysDlg* bar = w.CustomKeys();
    // Key 115 sits at y 64, between key 20 at y 24 and key 117 at y 104. Pressing it and moving
    // away starts a kind-5 drag. Releasing off the bar removes the key from the bar and from the
    // shown keys, written as ids each followed by an underscore.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(19, 64));
    QTest::mouseMove(bar, QPoint(200, 64));
    ASSERT_TRUE(w.DragHelper() && w.DragHelper()->IsDragging());
    EXPECT_EQ(w.DragHelper()->GetKind(), 5);
    QTest::mouseMove(bar, QPoint(300, 80));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(300, 80));
    EXPECT_FALSE(w.DragHelper()->IsDragging());
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 117}));
    EXPECT_EQ(CUserConfig::ShownKeysText(), "20_117_");
}

TEST_F(CustomKeysWindowTest, ADragEndedWithoutADropGivesThePageBack)
{
    CTessaroDlg& w = Start();
    w.show();
    // The page is drawn first so the snapshot holds it. A drag that ends with EndDrag, with no
    // drop, must put back exactly those pixels and leave the bar unchanged.
    w.Redraw();
    const QImage page = w.FrontImage().copy();
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 160, 0));
    w.BeginDrag(6, picture, 71);
    w.DragTo(QPoint(400, 300));
    EXPECT_NE(w.FrontImage(), page);
    w.EndDrag();
    EXPECT_EQ(w.FrontImage(), page);
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 115, 117}));
}

TEST_F(CustomKeysWindowTest, APenKeyOverTheDesktopAddsATransparentPageAndShowsTheBoard)
{
    CTessaroDlg& w = Start();
    // Start leaves the board hidden, so the pen key is clicked over the desktop. It adds a
    // transparent page and shows the board, and the switch to Curve arrives only once posted
    // events are delivered.
    ASSERT_FALSE(w.isVisible());
    const int pages = w.GetPageCount();
    w.SetTool(ToolId::Select);
    CCustomKeysDlg* bar = w.CustomKeys();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(19, 24));   // key 20
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.GetPageCount(), pages + 1);
    EXPECT_EQ(w.GetCurrentPage()->GetKind(), PageKind_Transparent);
    QCoreApplication::sendPostedEvents(&w);
    EXPECT_EQ(w.GetTool(), ToolId::Curve);
    // Undo from the bar, with the board shown.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(19, 64));   // key 115
    QCoreApplication::sendPostedEvents(&w);
    // Undo from the bar leaves the added page, so the count stays one above the start.
    EXPECT_EQ(w.GetPageCount(), pages + 1);
}

// Reports a slide show in front on every call, so the bar takes its slide-show branch whenever the
// board is hidden.
struct SlideShowInFront : ISlideShowDetector {
    bool slideShowInFront() override { return true; }
};

// A slide show in front of the hidden board takes the page and pen keys as its shortcuts and
// the board is left as it was; once the board is shown the same keys act on it.
TEST_F(CustomKeysWindowTest, PageAndPenKeysDriveASlideShowInFrontOfTheHiddenBoard)
{
    CTessaroDlg& w = Start();
    ASSERT_FALSE(w.isVisible());
    // A second page makes the current index above 0, so the step back checked at the end has a
    // page to go to.
    w.NewPage(Color(255, 255, 255, 255));
    const int pages = w.GetPageCount();
    const int index = w.GetCurrentIndex();
    ASSERT_GT(index, 0);
    w.SetTool(ToolId::Select);
    auto keys = std::make_unique<RecordingInjector>();
    RecordingInjector* sent = keys.get();
    CCustomKeysDlg* bar = w.CustomKeys();
    // The injector records the keys the bar would send to the slide show, so the test can compare
    // them.
    bar->SetSlideShowDriver(std::make_unique<SlideShowInFront>(), std::move(keys));

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(19, 104));   // key 117
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(19, 24));    // key 20
    QCoreApplication::sendPostedEvents(&w);
    EXPECT_EQ(sent->text(), (std::vector<std::string>{"key Left down", "key Left up", "key Ctrl down", "key P down",
                                                      "key P up", "key Ctrl up"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.GetPageCount(), pages);
    EXPECT_EQ(w.GetCurrentIndex(), index);
    EXPECT_EQ(w.GetTool(), ToolId::Select);

    // Once the board is shown, the same key acts on the board and sends nothing.
    w.show();
    sent->clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(19, 104));   // key 117
    QCoreApplication::sendPostedEvents(&w);
    EXPECT_TRUE(sent->text().empty());
    EXPECT_EQ(w.GetCurrentIndex(), index - 1);
}

TEST_F(CustomKeysWindowTest, RefreshCustomKeysFollowsTheFile)
{
    CTessaroDlg& w = Start();
    // SetKeyShown writes the profile only; the bar keeps its buttons until RefreshCustomKeys reads
    // the file again.
    CUserConfig::SetKeyShown(115, false);
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 115, 117}));
    w.RefreshCustomKeys();
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 117}));
}

TEST_F(CustomKeysWindowTest, TheUserItemSwitchesProfileAndTheBarFollows)
{
    // The profile copy under docs/Inkora is read instead of the template. It adds a second user
    // whose only key is 71.
    WriteFile(root + "/docs/Inkora/UserConfig.xml",
              "<U CurName=\"Administer\"><User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_115_117_\"/>"
              "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"71_\"/></U>");
    CTessaroDlg& w = Start();
    w.show();
    bool shown = false;
    // The zero-delay timer can only fire inside an event loop run by OnMenu. So shown being true
    // after OnMenu returns shows the user dialog ran there, with entry 1 (Bob) picked and
    // accepted.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<CUserDlg*>(top);
            if (!dlg || !dlg->isVisible())
                continue;
            shown = true;
            emit dlg->UserList()->activated(1);
            dlg->accept();
        }
    });
    w.OnMenu(1001, 115);
    EXPECT_TRUE(shown);
    EXPECT_EQ(CUserConfig().GetCurrentUser(), "Bob");
    EXPECT_EQ(BarIds(w), std::vector<int>({71}));
    // Function id 115 stays undo.
    w.OnFunctionButton(115);
    EXPECT_EQ(CUserConfig().GetCurrentUser(), "Bob");
}

// Calls back on the first paint of a window, before the window paints.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget& window, std::function<void()> seen) : m_seen(std::move(seen))
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // std::exchange empties m_seen before the call, so only the first paint calls back, even
        // if the callback causes another paint. Returning false lets the paint reach the window.
        if (e->type() == QEvent::Paint && m_seen)
            std::exchange(m_seen, nullptr)();
        return false;
    }

private:
    std::function<void()> m_seen;
};

TEST_F(CustomKeysWindowTest, TheBarIsMadeJustAfterTheFirstFrameAndActs)
{
    CTessaroDlg& w = StartBeforeFirstFrame();
    EXPECT_EQ(w.CustomKeys(), nullptr);
    EXPECT_FALSE(w.IsStartUpFinished());
    bool barAtFirstPaint = true;
    // The probe records whether the bar existed at first paint. The wait then gives up to 5000 ms
    // for the bar to be made after that paint.
    FirstPaintProbe probe(w, [&] { barAtFirstPaint = w.CustomKeys() != nullptr; });
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CustomKeys() != nullptr; }, 5000));
    EXPECT_FALSE(barAtFirstPaint);
    EXPECT_GT(w.FramesShown(), 0);
    EXPECT_TRUE(w.IsStartUpFinished());
    EXPECT_TRUE(w.CustomKeys()->isVisible());
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 115, 117}));
    EXPECT_EQ(w.CustomKeys()->GetWindowRect(), RectLTRB(0, 221, 60, 378));
    w.SetTool(ToolId::Select);
    QTest::mouseClick(w.CustomKeys(), Qt::LeftButton, {}, QPoint(19, 24));   // key 20, the pen
    QCoreApplication::sendPostedEvents(&w);
    EXPECT_EQ(w.GetTool(), ToolId::Curve);
}

// What reaches the bar before the first frame has been shown makes it and acts on it.
TEST_F(CustomKeysWindowTest, InputBeforeTheBarIsMadeStillReachesIt)
{
    struct Case {
        const char* name;
        std::function<void(CTessaroDlg&)> input;
        std::vector<int> ids;
        bool boardShown;
    };
    // Every input must make the bar, shown, while the board stays hidden. Only the drop changes
    // which keys it holds.
    const std::vector<Case> cases = {
        {"a toolbar button dropped on the page",
         [](CTessaroDlg& w) {
             QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
             picture.fill(QColor(0, 160, 0));
             w.BeginDrag(6, picture, 71);
             w.DragTo(QPoint(400, 300));
             w.DropAt(QPoint(400, 300));
         },
         {20, 71, 115, 117}, false},
        {"the profile's keys read afresh",
         [](CTessaroDlg& w) {
             CUserConfig::SetKeyShown(115, false);
             w.RefreshCustomKeys();
         },
         {20, 117}, false},
        {"the board left for the desktop", [](CTessaroDlg& w) { w.OnFunctionButton(122); }, {20, 115, 117}, false},
        {"a picture of the screen", [](CTessaroDlg& w) { w.CaptureScreen(); }, {20, 115, 117}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the docs copy lets each new window start from the shipped bar file, so the
        // first case's drop of 71 does not reach the later cases.
        QFile::remove(root + "/docs/Inkora/CustomToolBar.xml");
        CTessaroDlg& w = StartBeforeFirstFrame();
        ASSERT_EQ(w.CustomKeys(), nullptr);
        c.input(w);
        ASSERT_NE(w.CustomKeys(), nullptr);
        EXPECT_EQ(BarIds(w), c.ids);
        EXPECT_TRUE(w.CustomKeys()->isVisible());
        EXPECT_EQ(w.isVisible(), c.boardShown);
        // The first frame after it makes nothing twice.
        CCustomKeysDlg* bar = w.CustomKeys();
        w.FinishStartUp();
        EXPECT_EQ(w.CustomKeys(), bar);
    }
}

TEST_F(CustomKeysWindowTest, AnExitBeforeTheFirstFrameMakesNoBar)
{
    CTessaroDlg& w = StartBeforeFirstFrame();
    // FinishStartUp is then called by hand, as the first frame would, and must not make a bar once
    // a quit is requested.
    w.OnMenu(1001, 114);
    ASSERT_TRUE(w.IsQuitRequested());
    w.FinishStartUp();
    EXPECT_EQ(w.CustomKeys(), nullptr);
}

TEST_F(CustomKeysWindowTest, SaveAsProposesTheProfilesFolder)
{
    QString proposed;
    // Stands in for the save dialog: it records the proposed path and returns an empty name, so
    // nothing is saved.
    CTessaroDlg::SetFileDialogHook([&](const QString& p, bool) {
        proposed = p;
        return QString();
    });
    const QString lessons = root + "/lessons";
    CTessaroDlg& w = Start();
    {
        SCOPED_TRACE("the template's profile: Documents/Velmora");
        w.SaveAs();
        // The relative DefPath Velmora is taken below the documents folder, and that folder is
        // created. A full path as DefPath is used as it stands. With neither profile file, the
        // same Velmora folder is proposed.
        EXPECT_TRUE(proposed.startsWith(root + "/docs/Velmora/")) << proposed.toStdString();
        EXPECT_TRUE(QDir(root + "/docs/Velmora").exists());
    }
    {
        SCOPED_TRACE("a profile of its own");
        WriteFile(root + "/docs/Inkora/UserConfig.xml",
                  "<U CurName=\"Bob\"><User Name=\"Bob\" DefPath=\"" + lessons + "\" Keys=\"\"/></U>");
        w.SaveAs();
        EXPECT_TRUE(proposed.startsWith(lessons + "/")) << proposed.toStdString();
    }
    {
        SCOPED_TRACE("no profile file and no template");
        QFile::remove(root + "/docs/Inkora/UserConfig.xml");
        QFile::remove(root + "/prog/UI/UserConfig.xml");
        w.SaveAs();
        EXPECT_TRUE(proposed.startsWith(root + "/docs/Velmora/")) << proposed.toStdString();
    }
}

} // namespace

namespace {

// Every key the program ships for the bar acts when clicked, or waits in the pending list.
TEST(ShippedCustomKeys, EveryKeyActsOrWaits)
{
    CXmlDocumentWrapper doc;
    // Reads the bar file shipped beside the program, not the test folder.
    ASSERT_TRUE(doc.Load(GetModuleFolder() + "/UI/CustomToolBar.xml"));
    std::set<int> wired;
    for (const FunctionAction& row : CTessaroDlg::FunctionTable())
        wired.insert(row.id);
    int keys = 0;
    // Every key id must be in the function table or pending. The attribute read at index 6 must
    // name a picture present under UI/Icon.
    for (const CXmlNodeWrapper& key : CUserConfig::KeyElements(doc)) {
        const int id = CUserConfig::KeyId(key);
        ++keys;
        EXPECT_TRUE(wired.count(id) || IsPendingCommand(CommandSource::FunctionButton, id)) << id;
        EXPECT_TRUE(QFile::exists(GetModuleFolder() + "/UI/Icon/" + key.GetAttribVal(6))) << id;
    }
    // Requiring more than 50 keys keeps an empty or unread key list from passing.
    EXPECT_GT(keys, 50);
}

} // namespace
