// The main window's webcam button and read-aloud tool on the real media services, with a fake
// camera, speech engine and sound driver.

#include "../mainwindow/MainWindowFixture.h"
#include "FakeCamera.h"
#include "FakeWaveDriver.h"
#include "Speech.h"
#include "xsupport.h"

#include <QDirIterator>
#include <QImageReader>
#include <QCameraDevice>
#include <QMediaDevices>

namespace {

using testsupport::WaitFor;

// Counts how often exactly this text was shown, whatever its buttons.
int Told(const std::vector<std::pair<QString, int>>& asked, const QString& text)
{
    int n = 0;
    for (const auto& [said, buttons] : asked)
        n += said == text ? 1 : 0;
    return n;
}

// Subfolders are searched because the photo is saved somewhere below the given folder.
QStringList Photos(const QString& folder)
{
    QStringList found;
    for (QDirIterator it(folder, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    return found;
}

class WebcamWindowTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // Both factories are cleared before the base teardown, so later tests get the real
        // backends.
        SetWebcamBackendForTests({});
        SetSpeechEngineForTests({});
        MainWindowTest::TearDown();
    }
    void UseCamera(CameraScript script)
    {
        // The script is captured by value. camera is a member, so each camera made can log to it
        // for the whole test.
        SetWebcamBackendForTests([this, script] { return std::make_unique<FakeCamera>(script, camera); });
    }
    CameraLog camera;
};

TEST_F(WebcamWindowTest, TheWebcamButtonMakesAPhotoPageOfARealJpeg)
{
    UseCamera({});
    CTessaroDlg& w = Start();
    w.show();
    const int pages = w.GetPageCount();
    w.OnFunctionButton(95);
    // Polled because the snapshot is answered from the event loop.
    ASSERT_TRUE(WaitFor([&] { return w.GetPageCount() == pages + 1; }, 5000));
    EXPECT_EQ(w.GetPageKind(), PageKind_Image);
    EXPECT_EQ(camera.rect, QRect(0, 0, w.width(), w.height())) << "the preview covers the window";
    EXPECT_EQ(camera.disconnects, 1) << "the camera is closed after the snapshot";
    const QStringList photos = Photos(root + "/docs");
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(QImageReader(photos[0]).format(), "jpeg");
    // asked is empty: no message was shown on success.
    EXPECT_TRUE(asked.empty());
}

TEST_F(WebcamWindowTest, NoCameraIsSaidEachTimeAndAddsNoPage)
{
    const struct {
        const char* what;
        CameraScript script;
        int waitMs;
    } cases[] = {
        {"no camera", {0}, 500},
        {"a camera that sends no picture", {1, -1}, 5000},
    };
    for (const auto& c : cases) {
        // Cleared per case, so Told counts from zero.
        asked.clear();
        UseCamera(c.script);
        CTessaroDlg& w = Start();
        const int pages = w.GetPageCount();
        for (int i = 0; i < 2; ++i) {
            w.OnFunctionButton(95);
            // Each press must say No Camera again (i + 1 after press i), unlike the once-only
            // sound notices. 5000 ms covers the frame wait.
            ASSERT_TRUE(WaitFor([&] { return Told(asked, "No Camera") == i + 1; }, c.waitMs)) << c.what;
        }
        EXPECT_EQ(w.GetPageCount(), pages) << c.what;
        EXPECT_TRUE(Photos(root + "/docs").isEmpty()) << c.what;
    }
}

TEST_F(WebcamWindowTest, OnAMachineWithoutACameraTheButtonSaysNoCamera)
{
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    CTessaroDlg& w = Start();
    w.OnFunctionButton(95);
    w.OnFunctionButton(95);
    EXPECT_EQ(Told(asked, "No Camera"), 2);
}

struct SpokenLog {
    std::mutex mutex;
    QStringList texts;
    QStringList Texts()
    {
        std::lock_guard lock(mutex);
        return texts;
    }
};

class LoggingEngine final : public ISpeechEngine {
public:
    explicit LoggingEngine(SpokenLog& log) : log_(log) {}
    bool Create() override { return true; }
    // Logs "voice:text" in call order and returns 160 bytes of samples, so every text opens an
    // output.
    bool Synthesize(const QString& text, const QString& voice, CWave& wave, const std::atomic<bool>&) override
    {
        std::lock_guard lock(log_.mutex);
        log_.texts << voice + ":" + text;
        wave.BuildFormat(1, 8000, 16);
        wave.SetSamples(std::vector<uint8_t>(160, 1));
        return true;
    }

private:
    SpokenLog& log_;
};

TEST_F(WebcamWindowTest, ReadAloudSpeaksTheTouchedTextThroughTheSoundOutput)
{
    FakeWaveDriver driver;
    SpokenLog spoken;
    SetSpeechEngineForTests([&] { return std::make_unique<LoggingEngine>(spoken); });
    CTessaroDlg& w = Start();
    w.InsertText("Good morning", PointI(200, 200));
    w.InsertText(QString::fromUtf8("早上好"), PointI(200, 400));
    w.OnFunctionButton(137);
    // Each click is 12 px below each text's insertion point, landing on that text.
    for (const int y : {212, 412}) {
        w.OnLButtonDown(212, y);
        w.OnLButtonUp(212, y);
    }
    ASSERT_TRUE(WaitFor([&] { return spoken.Texts().size() == 2 && driver.opened == 2; }, 5000));
    EXPECT_EQ(spoken.Texts(), QStringList({"en:Good morning", QString::fromUtf8("cmn:早上好")}));

    // Without an output the reader says so once.
    driver.canPlay = false;
    for (int i = 0; i < 2; ++i) {
        w.OnLButtonDown(212, 212);
        w.OnLButtonUp(212, 212);
    }
    ASSERT_TRUE(WaitFor([&] { return spoken.Texts().size() == 4; }, 5000));
    // Pauses after both syntheses so a second notice, if one were coming, has time to show.
    testsupport::Pause(300);
    EXPECT_EQ(Told(asked, "No sound output: nothing can be heard."), 1);
    // Reset here so the window and its engine go while driver and spoken, which the engine refers
    // to, still exist.
    dlg.reset();
}

} // namespace
