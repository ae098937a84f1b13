// On a real X display, as a new user: a formula typed in the built formula program reaches
// the page at (400, 300), and Calculate with x = 3 shows 9 under it. The object menu that
// offers Calculate is not built yet, so the test calls the main window's action itself.

#include "MainWindowFixture.h"

#include "FormulaRecord.h"
#include "MathsCurveSettingDlg.h"
#include "PageNode.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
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

// A lesson with plane axes and a curve: the axes' origin is dragged with the mouse, and
// the curve is set to a parabola in its settings dialog ("Set MathsCurve", which the
// object menu will offer, is called here).
TEST_F(XMathsTest, LessonFiguresTakeAnOriginDragAndANewCurve)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    const QString lesson = root + QStringLiteral("/docs/lesson.inkd");
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        auto axes = std::make_unique<PenNode_MathsFigure>();
        axes->SetFigureRect(40, 60, 360, 300);
        axes->SetColor(Color(255, 0, 0, 0));
        doc.AddObjectToPage(std::move(axes));
        auto wave = std::make_unique<PenNode_MathsFigure>();
        wave->SetKind(PenNode_MathsFigure::WaveUp);
        wave->SetFigureRect(40, 360, 360, 480);
        wave->SetColor(Color(255, 0, 0, 255));
        doc.AddObjectToPage(std::move(wave));
        auto curve = std::make_unique<PenNode_MathsCurve>();
        curve->SetFigureRect(400, 60, 780, 360);
        curve->SetColor(Color(255, 0, 128, 0));
        doc.AddObjectToPage(std::move(curve));
        ASSERT_TRUE(doc.SaveFile(lesson));
    }
    CTessaroDlg& w = Start({lesson});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SetTool(ToolId::Select);
    PageNode* page = w.GetCurrentPage();
    ASSERT_TRUE(page && page->Objects().size() == 3);
    auto* axes = dynamic_cast<PenNode_MathsFigure*>(page->Objects()[0].get());
    auto* curve = dynamic_cast<PenNode_MathsCurve*>(page->Objects()[2].get());
    ASSERT_TRUE(axes && curve);
    ASSERT_EQ(axes->GetOrigin(), PointI(200, 180));

    auto at = [&](int x, int y) {
        const QPoint g = w.mapToGlobal(QPoint(x, y));
        return QStringList{QString::number(g.x()), QString::number(g.y())};
    };
    auto move = [&](int x, int y) { testsupport::Xdotool(QStringList{"mousemove"} + at(x, y)); };
    // Select the axes, then drag the origin 40 pixels left and 30 down.
    move(100, 100);
    testsupport::Xdotool({"click", "1"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return axes->GetState() == StateSelected; }, 5000));
    testsupport::Pause(200);
    move(200, 180);
    testsupport::Xdotool({"mousedown", "1"});
    for (int i = 1; i <= 4; ++i) {
        move(200 - 10 * i, 180 + 8 * i);
        testsupport::Pause(50);
    }
    testsupport::Xdotool({"mouseup", "1"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return axes->GetOrigin() == PointI(160, 212); }, 5000))
        << axes->GetOrigin().x << "," << axes->GetOrigin().y;
    testsupport::Pause(200);
    testsupport::SaveShot(w.grab().toImage(), QStringLiteral("inkora_maths_origin_dragged"));

    // Select the curve and set it to a parabola from -4 to 4.
    move(590, 200);
    testsupport::Xdotool({"click", "1"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return curve->GetState() == StateSelected; }, 5000));
    bool typed = false;
    QTimer::singleShot(200, [&] {
        QWidget* dialog = nullptr;
        testsupport::WaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 10000);
        if (!dialog)
            return;
        QTest::qWaitForWindowExposed(dialog);
        testsupport::Pause(200);
        testsupport::SaveShot(dialog->grab().toImage(), QStringLiteral("inkora_curve_dialog"));
        testsupport::Xdotool({"windowactivate", "--sync", QString::number(dialog->winId())});
        for (const char* text : {"pow[X,2]/4-1", "-4", "4", "1"}) {
            testsupport::Xdotool({"key", "ctrl+a"});
            testsupport::Xdotool({"type", "--delay", "20", "--", text});
            testsupport::Xdotool({"key", "Tab"});
        }
        testsupport::Xdotool({"key", "Return"});
        typed = true;
        QTimer::singleShot(5000, dialog, [dialog] { dialog->close(); });
    });
    w.ShowCurveDialog();
    EXPECT_TRUE(typed);
    const CurveSettings want{QStringLiteral("pow[X,2]/4-1"), -4, 4, 1, 0, -2, 2, 1, 0};
    EXPECT_EQ(curve->Settings(), want);
    testsupport::Pause(300);
    const QImage shot = w.grab().toImage();
    testsupport::SaveShot(shot, QStringLiteral("inkora_curve_set"));
    // The parabola at x = 3 (y = 1.25), in the plot (430, 90)-(750, 325), away from the axes.
    const int vx = 430 + 7 * 40, vy = int(325 - 3.25 * (235 / 4.0));
    EXPECT_GT(testsupport::CountPixels(shot, QRect(vx - 6, vy - 6, 12, 12),
                                       [](const QColor& c) { return c.green() > 60 && c.red() < 120 && c.blue() < 120; }),
              3);
}

} // namespace
