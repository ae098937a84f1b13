// The writing recorder of the main window records the microphone when the settings ask
// for sound, and says once per run when there is none.

#include "../mainwindow/MainWindowFixture.h"
#include "FakeWaveDriver.h"
#include "Sound.h"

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

IMediaServices*& MediaServices();

// Sound links play through the window's player, which goes with the window.
TEST_F(MainWindowTest, SoundLinksPlayThroughThePlayerOfTheWindow)
{
    Start();
    ASSERT_NE(MediaServices(), nullptr);
    const QString bell = root + "/bell.wav";
    QFile f(bell);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(60, '\0'));
    f.close();
    MediaServices()->PlaySoundFile(bell);
    EXPECT_TRUE(IsSoundPlaying());
    EXPECT_TRUE(QFile::exists(root + "/tmp/TempFiles/bell.wav"));
    dlg.reset();
    EXPECT_EQ(MediaServices(), nullptr);
    EXPECT_FALSE(IsSoundPlaying());
}
