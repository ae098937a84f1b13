// On a real X display, as a new user: a formula typed in the built formula program reaches
// the page at (400, 300), and Calculate with x = 3 shows 9 under it. The object menu that
// offers Calculate is not built yet, so the test calls the main window's action itself.

#include "MainWindowFixture.h"

#include "FormulaRecord.h"
#include "PageNode.h"
#include "PenNodeFormula.h"
#include "xsupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace {

class XMathsTest : public MainWindowTest {};

TEST_F(XMathsTest, FormulaFromFormaviaShowsAtItsPlaceAndCalculatesWithXThree)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Formavia");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    // The two programs meet in one private runtime folder.
    const QString runtime = root + QStringLiteral("/xrt");
    ASSERT_TRUE(EnsurePrivateFolder(runtime) && EnsurePrivateFolder(runtime + QStringLiteral("/velmora")));
    SetRuntimeFolderForTests(runtime + QStringLiteral("/velmora"));

    CTessaroDlg& w = Start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess formavia;
    formavia.setProcessEnvironment(env);
    formavia.start(program, {});
    ASSERT_TRUE(formavia.waitForStarted(10000));
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished(5000);
        }
    } stop{formavia};
    const qulonglong win = testsupport::WaitForWindow(formavia.processId(), QStringLiteral("Formavia"));
    ASSERT_NE(win, 0u) << "no window of the formula program";
    const QString id = QString::number(win);
    testsupport::Xdotool({"windowmove", id, "900", "200"});
    testsupport::Xdotool({"windowactivate", "--sync", id});
    testsupport::Xdotool({"mousemove", "--window", id, "249", "36", "click", "1"});
    testsupport::Xdotool({"type", "--delay", "30", "y=x^2"});
    testsupport::Xdotool({"mousemove", "--window", id, "265", "347", "click", "1"});

    PenNode_Formula* formula = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        PageNode* page = w.GetCurrentPage();
        if (page && !page->Objects().empty())
            formula = dynamic_cast<PenNode_Formula*>(page->Objects().back().get());
        return formula != nullptr;
    })) << "no formula reached the page";
    EXPECT_EQ(formula->GetBounds().X, 400);
    EXPECT_EQ(formula->GetBounds().Y, 300);
    EXPECT_EQ(formula->GetState(), StateSelected);
    testsupport::Pause(300);
    testsupport::SaveShot(w.grab().toImage(), QStringLiteral("inkora_formula_handed_over"));

    // Calculate opens the values dialog; 3 and Return give 9.
    bool typed = false;
    QTimer::singleShot(200, [&] {
        QWidget* values = nullptr;
        testsupport::WaitFor([&] { return (values = QApplication::activeModalWidget()) != nullptr; }, 10000);
        if (!values)
            return;
        QTest::qWaitForWindowExposed(values);
        testsupport::Xdotool({"windowactivate", "--sync", QString::number(values->winId())});
        testsupport::Xdotool({"type", "3"});
        testsupport::Xdotool({"key", "Return"});
        typed = true;
        // Should the keys go astray, the dialog still closes.
        QTimer::singleShot(5000, values, [values] { values->close(); });
    });
    w.CalculateFormula();
    EXPECT_TRUE(typed);
    EXPECT_EQ(formula->GetMode(), 1);
    EXPECT_FLOAT_EQ(formula->GetRecord().GetValue(), 9.0f);
    EXPECT_EQ(formula->GetRecord().GetValueStrings(), QStringList{"x:3"});
    testsupport::Pause(300);
    const QImage shot = w.grab().toImage();
    testsupport::SaveShot(shot, QStringLiteral("inkora_formula_calculated"));
    // The values and the result row appear in red under the formula.
    const RectXYWH b = formula->GetBounds();
    EXPECT_GT(testsupport::CountPixels(shot, QRect(b.X, b.Y + b.Height + 5, 300, 120), testsupport::IsRed), 20);
}

} // namespace
