// Window style switches report a change only when the style really changes, before and
// after the window is shown.

#include "WindowStyles.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(WindowStyles, ClickThroughSwitchesOnceBeforeAndAfterShowing)
{
    QWidget w;
    EXPECT_FALSE(SetTransparentStyle(&w, false));
    EXPECT_TRUE(SetTransparentStyle(&w, true));
    EXPECT_FALSE(SetTransparentStyle(&w, true));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowTransparentForInput));

    w.show();
    ASSERT_NE(w.windowHandle(), nullptr);
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(SetTransparentStyle(&w, false));
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    // A shown window stays shown.
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(SetTransparentStyle(nullptr, true));
}

TEST(WindowStyles, LayeredStyleFollowsTheRequest)
{
    QWidget w;
    EXPECT_FALSE(SetLayeredStyle(&w, false));
    EXPECT_TRUE(SetLayeredStyle(&w, true));
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(SetLayeredStyle(&w, true));
    EXPECT_TRUE(SetLayeredStyle(&w, false));
    EXPECT_FALSE(SetLayeredStyle(nullptr, true));
}
