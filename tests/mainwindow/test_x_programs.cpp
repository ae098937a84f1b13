// On a real X display: tool programs raised when running and started when not, and the
// board/desktop toggle with each ReturnPage.

#include "MainWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace {

class XProgramsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CTessaroDlg::SetStartProgramHook([this](const QString& path) {
            started << path;
            return true;
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        CTessaroDlg::SetStartProgramHook({});
    }
    QStringList started;
};

TEST_F(XProgramsTest, RunningToolIsRaisedInsteadOfStartedAgain)
{
    CTessaroDlg& w = Start();
    QWidget stub;
    stub.setWindowTitle("Spotlight");
    stub.setGeometry(100, 100, 200, 150);
    stub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stub));
    QWidget other;
    other.setWindowTitle("Something else");
    other.setGeometry(120, 120, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &other, 3000);

    w.OnFunctionButton(81);
    EXPECT_TRUE(started.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &stub, 3000);

    // Another tool has no window: it is started from the program folder.
    w.OnFunctionButton(92);
    EXPECT_EQ(started, QStringList{root + "/prog/Dice"});
}

TEST_F(XProgramsTest, MissingWindowStartsTheProgramFile)
{
    CTessaroDlg::SetStartProgramHook({});
    const QString marker = root + "/started";
    const QString tool = root + "/prog/Ruler";
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CTessaroDlg& w = Start();
    w.OnFunctionButton(85);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    // A file that cannot run is passed over without a word.
    QFile::remove(marker);
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    w.OnFunctionButton(85);
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(asked.empty());
}

TEST_F(XProgramsTest, BoardDesktopToggleByReturnPage)
{
    struct Case {
        int returnPage;
        int addedPages;
        int kind;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 3}, {2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnPage);
        WriteSettings(QByteArray("ReturnPage=") + QByteArray::number(c.returnPage) + "\n");
        CTessaroDlg& w = Start();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_NE(w.MainToolBar(), nullptr);
        const int pages = w.GetPageCount();
        w.OnFunctionButton(122);
        EXPECT_FALSE(w.isVisible()) << "the desktop";
        EXPECT_FALSE(w.MainToolBar()->IsAutoHide());
        EXPECT_TRUE(w.MainToolBar()->isVisible());
        w.OnFunctionButton(122);
        EXPECT_TRUE(w.MainToolBar()->IsAutoHide());
        EXPECT_TRUE(w.isVisible()) << "back on the board";
        EXPECT_EQ(w.GetPageCount(), pages + c.addedPages);
        EXPECT_EQ(w.GetPageKind(), c.kind);
    }
}

} // namespace
