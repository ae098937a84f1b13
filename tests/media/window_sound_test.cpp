// The writing recorder of the main window records the microphone when the settings ask
// for sound, and says once per run when there is none.

#include "../mainwindow/MainWindowFixture.h"
#include "FakeWaveDriver.h"

#include <QCoreApplication>

TEST_F(MainWindowTest, RecordingWithSoundUsesTheMicrophoneOrSaysOnceThereIsNone)
{
    WriteSettings("RecordSound=1\n");
    {
        FakeWaveDriver driver;
        Start().show();
        dlg->OnFunctionButton(101);
        ASSERT_NE(driver.lastIn, nullptr) << "the recording did not start the microphone";
        EXPECT_TRUE(driver.lastIn->started_);
        dlg->OnFunctionButton(104);
        dlg.reset();
    }

    FakeWaveDriver none;
    none.canRecord = false;
    Start().show();
    for (int i = 0; i < 2; ++i) {
        dlg->OnFunctionButton(101);
        QCoreApplication::processEvents();
        dlg->OnFunctionButton(104);
        QCoreApplication::processEvents();
    }
    int told = 0;
    for (const auto& [text, buttons] : asked)
        told += text.contains(QStringLiteral("microphone")) ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(none.opened, 0);
}
