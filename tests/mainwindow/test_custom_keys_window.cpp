// The main window's side of the custom-key bar and the profiles: drops of keys and
// toolbar buttons, pen keys over the desktop, the profile's document folder.
#include "CustomKeysDlg.h"
#include "MainWindowFixture.h"
#include "BaseHelpers.h"
#include "PendingCommands.h"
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

#include <set>

namespace {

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
    static void WriteFile(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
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
    EXPECT_EQ(w.GetPageCount(), pages + 1);
}

TEST_F(CustomKeysWindowTest, RefreshCustomKeysFollowsTheFile)
{
    CTessaroDlg& w = Start();
    CUserConfig::SetKeyShown(115, false);
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 115, 117}));
    w.RefreshCustomKeys();
    EXPECT_EQ(BarIds(w), std::vector<int>({20, 117}));
}

TEST_F(CustomKeysWindowTest, TheUserItemSwitchesProfileAndTheBarFollows)
{
    WriteFile(root + "/docs/Inkora/UserConfig.xml",
              "<U CurName=\"Administer\"><User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_115_117_\"/>"
              "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"71_\"/></U>");
    CTessaroDlg& w = Start();
    w.show();
    bool shown = false;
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

TEST_F(CustomKeysWindowTest, SaveAsProposesTheProfilesFolder)
{
    QString proposed;
    CTessaroDlg::SetFileDialogHook([&](const QString& p, bool) {
        proposed = p;
        return QString();
    });
    const QString lessons = root + "/lessons";
    CTessaroDlg& w = Start();
    {
        SCOPED_TRACE("the template's profile: Documents/Velmora");
        w.SaveAs();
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
    ASSERT_TRUE(doc.Load(GetModuleFolder() + "/UI/CustomToolBar.xml"));
    std::set<int> wired;
    for (const FunctionAction& row : CTessaroDlg::FunctionTable())
        wired.insert(row.id);
    int keys = 0;
    for (const CXmlNodeWrapper& key : CUserConfig::KeyElements(doc)) {
        const int id = CUserConfig::KeyId(key);
        ++keys;
        EXPECT_TRUE(wired.count(id) || IsPendingCommand(CommandSource::FunctionButton, id)) << id;
        EXPECT_TRUE(QFile::exists(GetModuleFolder() + "/UI/Icon/" + key.GetAttribVal(6))) << id;
    }
    EXPECT_GT(keys, 50);
}

} // namespace
