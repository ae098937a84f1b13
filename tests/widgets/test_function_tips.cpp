// Every button tip, in both shipped languages, is the text of its own function: a table
// of what each function's tip must read, checked against the language files through the
// toolbar's lookup and on the generated toolbar itself.

#include "Folders.h"
#include "FunctionTable.h"
#include "FunctionTips.h"
#include "Language.h"
#include "MainToolBar.h"
#include "TitleTip.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTest>

namespace {

// One function id with the tip text it must show in English and in Chinese, both held as UTF-8
// literals.
struct ExpectedTip {
    int id;
    const char* english;
    const char* chinese;
};

// The lookup searches this table linearly, so the order of its rows carries no meaning. That each
// id appears exactly once is checked in TheTableCoversEveryFunction.
const ExpectedTip kExpectedTips[] = {
    {119, "Select", "选择"},
    {10, "New page", "新建页面"},
    {20, "Pens", "笔"},
    {30, "Lines and figures", "线条和图形"},
    {60, "Insert", "插入"},
    {70, "Erasers", "橡皮擦"},
    {80, "Tools", "工具"},
    {131, "Resource library", "资源库"},
    {170, "Menu", "菜单"},
    {115, "Undo", "撤销"},
    {116, "Redo", "重做"},
    {117, "Previous page", "上一页"},
    {118, "Next page", "下一页"},
    {100, "Writing recorder", "书写录制"},
    {110, "View", "视图"},
    {122, "Desktop", "桌面"},
    {132, "Line Width", "线宽"},
    {133, "Line Style", "线型"},
    {135, "Color", "颜色"},
    {136, "Transparency", "透明度"},
    {11, "White board", "白板"},
    {12, "Blackboard", "黑板"},
    {13, "Green board", "绿板"},
    {14, "Transparent page", "透明页"},
    {15, "Screen page", "屏幕页"},
    {16, "Picture pages", "图片页"},
    {120, "Clear page", "清空页面"},
    {121, "Delete page", "删除页面"},
    {21, "Pen", "硬笔"},
    {22, "Flat nib", "扁头笔"},
    {23, "Highlighter", "荧光笔"},
    {24, "Texture pen", "纹理笔"},
    {25, "Writing brush", "毛笔"},
    {26, "Smart pen", "智能笔"},
    {27, "Picture pen", "图章笔"},
    {28, "Laser pointer", "激光笔"},
    {31, "Line", "直线"},
    {32, "Isosceles triangle", "等腰三角形"},
    {33, "Right triangle", "直角三角形"},
    {34, "Rectangle", "矩形"},
    {38, "Star", "五角星"},
    {37, "Pentagon", "正五边形"},
    {39, "Hexagon", "正六边形"},
    {40, "Rhombus", "菱形"},
    {41, "Arrow", "箭头"},
    {42, "Double arrow", "双向箭头"},
    {50, "Parallelogram", "平行四边形"},
    {35, "Ellipse", "椭圆"},
    {36, "Circle", "圆"},
    {47, "Rounded rectangle", "圆角矩形"},
    {44, "Cube", "立方体"},
    {46, "Cone", "圆锥"},
    {45, "Cylinder", "圆柱"},
    {48, "Arc", "圆弧"},
    {49, "Sector", "扇形"},
    {43, "Angle", "角"},
    {61, "Insert pictures", "插入图片"},
    {62, "Text", "文本"},
    {63, "Insert video", "插入视频"},
    {64, "Insert animation", "插入动画"},
    {65, "Insert office file", "插入办公文档"},
    {66, "Cover", "遮盖层"},
    {68, "Table", "表格"},
    {69, "Chart", "图表"},
    {130, "Save notes to office", "笔记存入文档"},
    {71, "Lasso eraser", "套索橡皮擦"},
    {72, "Small eraser", "小橡皮擦"},
    {73, "Middle eraser", "中橡皮擦"},
    {74, "Large eraser", "大橡皮擦"},
    {75, "Cover eraser", "刮开遮盖层"},
    {81, "Spotlight", "聚光灯"},
    {82, "Screen curtain", "屏幕幕布"},
    {83, "Magnifier", "放大镜"},
    {85, "Ruler", "直尺"},
    {86, "Protractor", "量角器"},
    {87, "Compasses", "圆规"},
    {88, "Set squares", "三角板"},
    {90, "Camera viewer", "摄像头"},
    {92, "Dice", "骰子"},
    {93, "Mathematics tool", "数学工具"},
    {84, "Screen Camera", "屏幕截图"},
    {89, "Screen recorder", "屏幕录像"},
    {91, "Fill", "填充"},
    {94, "Handwriting input", "手写输入"},
    {95, "Webcam photo", "拍照"},
    {137, "Read aloud", "朗读"},
    {101, "Start recording", "开始录制"},
    {102, "Play", "播放"},
    {103, "Pause", "暂停"},
    {104, "Stop", "停止"},
    {105, "Save recording", "保存录制"},
    {106, "Open recording", "打开录制"},
    {111, "Zoom in", "放大"},
    {112, "Zoom out", "缩小"},
    {113, "Pan", "平移"},
    {114, "Reset pan", "平移复位"},
    {300, "Red pen", "红笔"},
    {301, "Black pen", "黑笔"},
    {302, "Yellow highlighter", "黄色荧光笔"},
    {303, "Blue pen", "蓝笔"},
    {304, "Green pen", "绿笔"},
    {305, "Purple pen", "紫笔"},
    {160, "Area", "区域"},
    {161, "Full Screen", "全屏"},
    {162, "User_define Area", "自定义区域"},
    {163, "Screen", "屏幕"},
    {164, "Page", "页面"},
};

// Linear search by id. It returns nullptr for an id absent from the table, which every caller
// asserts against.
const ExpectedTip* Expected(int id)
{
    for (const ExpectedTip& e : kExpectedTips)
        if (e.id == id)
            return &e;
    return nullptr;
}

// A language file's base name, paired with a function that picks that language's column from a
// table row.
struct Language {
    const char* file;
    QString (*text)(const ExpectedTip&);
};

// The lambdas capture nothing, so they convert to the plain function pointer in Language. The file
// names get ".lng" appended wherever they are looked up.
const Language kLanguages[] = {
    {"English", [](const ExpectedTip& e) { return QString::fromUtf8(e.english); }},
    {"Chinese", [](const ExpectedTip& e) { return QString::fromUtf8(e.chinese); }},
};

// The shipped language files, as the build puts them into the program folder.
class FunctionTipsTest : public ::testing::Test {
protected:
    // Documents and the language settings file go to scratch folders, so loading a language in the
    // test writes nowhere else. If either shipped .lng file is missing from ProgramFolder(), the
    // ASSERT stops the test before any test body runs.
    void SetUp() override
    {
        SetProgramFolderForTests(QString());
        SetDocumentsFolderForTests(testsupport::scratchDir());
        SetLangSettingsFile(testsupport::scratchDir() + QStringLiteral("/Language.ini"));
        for (const Language& l : kLanguages)
            ASSERT_TRUE(QFile::exists(ProgramFolder() + QLatin1Char('/') + QLatin1String(l.file) +
                                      QStringLiteral(".lng")))
                << l.file;
    }
    // Clears the loaded language and the folder overrides, so the next test starts without them.
    void TearDown() override
    {
        ResetLanguageState();
        SetProgramFolderForTests(QString());
        SetDocumentsFolderForTests(QString());
    }
};

// The cases show ids 0 and 10 moved up by 1000 to 1000 and 1010. Ids 11, 102, 161 and 305 keep
// their own value as their key.
TEST(FunctionTipKeys, ServerTextsKeepTheirKeys)
{
    struct Case {
        int id;
        int key;
    };
    const Case cases[] = {{10, 1010}, {0, 1000}, {11, 11}, {102, 102}, {161, 161}, {305, 305}};
    for (Case c : cases)
        EXPECT_EQ(FunctionTipKey(c.id), c.key) << c.id;
}

// The table and the function list name the same functions, and the layout's own tip is
// the English text.
TEST(FunctionTipKeys, TheTableCoversEveryFunction)
{
    // The first loop catches a function missing from the table, or a layout tip that differs from
    // the English text. The second loop counts each table id in the function list and requires
    // exactly 1. That makes it fail both for an id that no function has (count 0) and for one
    // listed twice (count 2).
    QHash<int, int> seen;
    for (const FunctionEntry& f : kFunctions) {
        const ExpectedTip* e = Expected(f.id);
        ASSERT_NE(e, nullptr) << f.id;
        // EXPECT_STREQ compares the two C strings by content, not by pointer.
        EXPECT_STREQ(f.tip, e->english) << f.id;
        ++seen[f.id];
    }
    for (const ExpectedTip& e : kExpectedTips)
        EXPECT_EQ(seen.value(e.id), 1) << e.id;
}

// Loads each language in turn and checks every table id against that language's column.
TEST_F(FunctionTipsTest, EveryFunctionShowsItsOwnTextInBothLanguages)
{
    for (const Language& l : kLanguages) {
        LoadLangFile(QString::fromLatin1(l.file));
        for (const ExpectedTip& e : kExpectedTips)
            EXPECT_EQ(FunctionTip(e.id, QStringLiteral("<none>")), l.text(e)) << l.file << " " << e.id;
    }
}

// Hovering each button of the generated bar and of each of its groups shows that text.
TEST_F(FunctionTipsTest, TheGeneratedBarShowsTheTableTips)
{
    // The layout is produced by the build; without it the test is skipped rather than failed.
    if (!QFile::exists(ProgramFolder() + QStringLiteral("/UI/MainToolBar.xml")))
        GTEST_SKIP() << "the generated layout is not built";
    for (const Language& l : kLanguages) {
        LoadLangFile(QString::fromLatin1(l.file));
        // A fresh bar per language; OnInitDialog reads the layout before any button exists to
        // hover.
        CMainToolBar bar(nullptr, nullptr);
        bar.OnInitDialog();
        bar.show();
        bar.activateWindow();
        // Hovering is simulated only once the window is confirmed active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
        int hovered = 0;
        // ASSERT_* inside this lambda returns from the lambda only, so a failing button stops the
        // current set of buttons while the remaining groups are still visited.
        auto hoverAll = [&](const std::vector<std::unique_ptr<CVirButton>>& buttons) {
            for (const auto& b : buttons) {
                const ExpectedTip* e = Expected(b->GetId());
                ASSERT_NE(e, nullptr) << b->GetId();
                const RectLTRB r = bar.GetButtonRect(b->GetId());
                // Hiding the tip first means a tip left open by the previous button cannot satisfy
                // the isVisible check for this one.
                bar.GetTitleTip()->Hide();
                // The pointer goes to the integer midpoint of the button's rectangle; for example
                // left 10 and right 40 give x 25.
                QTest::mouseMove(&bar, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                ASSERT_TRUE(bar.GetTitleTip()->isVisible()) << b->GetId();
                // Short texts are shown with a blank on either side.
                EXPECT_EQ(bar.GetTitleTip()->GetText().trimmed(), l.text(*e)) << l.file << " " << b->GetId();
                ++hovered;
            }
        };
        // The fixed buttons are hovered first. Then each group is opened from the layout file and
        // redrawn, so its custom buttons have rectangles before they are hovered.
        hoverAll(bar.FixedButtons());
        for (int group : CMainToolBar::kGroupIds) {
            bar.OpenGroup(bar.GetLayoutPath(), group);
            bar.Redraw();
            hoverAll(bar.CustomButtons());
        }
        bar.GetTitleTip()->Hide();
        // A lower bound on hovered buttons per language, so groups that open empty or buttons that
        // are never reached do not pass silently.
        EXPECT_GE(hovered, 90) << l.file;
    }
}

} // namespace
