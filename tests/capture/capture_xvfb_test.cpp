// The real grab of the X server: a red window of ours is hidden for a "Screen" grab and
// shown again afterwards; a "Page" grab keeps it but never shows the overlay.
#include "Clock.h"
#include "ScreenCapture.h"
#include "capture_fixtures.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace capturetest;
using testsupport::CountPixels;
using testsupport::IsRed;
using testsupport::WaitFor;

TEST(CaptureOnX, OurWindowsStayOutOfTheScreenGrab)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    SetScreenSizeForTests(QSize());
    QWidget red;
    red.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    red.setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
    red.setGeometry(200, 200, 300, 200);
    red.show();
    ASSERT_TRUE(WaitFor([&] {
        const QImage s = GrabPrimaryScreen();
        return CountPixels(s, QRect(200, 200, 300, 200), IsRed) > 50000;
    }, 5000)) << "the red window never showed";

    std::vector<Insertion> inserted;
    bool mainVisible = true;
    CCameraDlg overlay(nullptr, std::make_unique<HostSpy>(&inserted, &mainVisible));

    // "Screen": the red window is hidden while the screen is grabbed.
    overlay.SetMode(CCamera::kRectangle);
    overlay.Start();
    ASSERT_TRUE(WaitFor([&] { return overlay.isVisible(); }, 5000));
    EXPECT_TRUE(red.isVisible());
    EXPECT_LT(CountPixels(overlay.GetGrabbedImage(), QRect(200, 200, 300, 200), IsRed), 100);
    QTest::qWait(200);
    testsupport::SaveShot(GrabPrimaryScreen(), QStringLiteral("capture_overlay"));
    QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(450, 350));
    QTest::mouseMove(&overlay, QPoint(300, 250));
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(150, 150));
    ASSERT_TRUE(WaitFor([&] { return !inserted.empty(); }, 5000));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(inserted[0].image.size(), QSize(300, 200));
    EXPECT_LT(CountPixels(inserted[0].image, inserted[0].image.rect(), IsRed), 100);

    // "Page": the red window is in the grab, the overlay from before is not.
    overlay.ToggleCaptureFlag();
    overlay.SetMode(CCamera::kRectangle);
    overlay.Start();
    ASSERT_TRUE(WaitFor([&] { return overlay.isVisible(); }, 5000));
    EXPECT_GT(CountPixels(overlay.GetGrabbedImage(), QRect(200, 200, 300, 200), IsRed), 50000);
    QTest::keyClick(&overlay, Qt::Key_Escape);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(inserted.size(), 1u);
}
