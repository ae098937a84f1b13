// The writing recorder of the main window records the microphone when the settings ask
// for sound, and says once per run when there is none, without holding the board.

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

    // Without a microphone the recording goes on without sound and the board keeps taking
    // the pen: no box holds it while the recording's clock runs.
    FakeWaveDriver none;
    none.canRecord = false;
    Start().show();
    const uint32_t started = tick;
    dlg->OnFunctionButton(101);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->TitleTip().GetText(), QStringLiteral("No microphone: recording without sound."));
    tick += 500;
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    const StepList& steps = dlg->Recorder().Steps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->time, started);
    EXPECT_EQ(steps[1]->time - steps[0]->time, 530u);
    dlg->OnFunctionButton(104);
    QCoreApplication::processEvents();
    dlg->OnFunctionButton(101);
    QCoreApplication::processEvents();
    dlg->OnFunctionButton(104);
    for (const auto& [text, buttons] : asked)
        EXPECT_FALSE(text.contains(QStringLiteral("microphone"))) << text.toStdString();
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
