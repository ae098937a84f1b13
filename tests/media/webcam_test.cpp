// The webcam snapshot on a fake camera: the first frame is waited for, the still is written
// as a real JPEG, and a missing or silent camera writes nothing.

#include "FakeCamera.h"
#include "Webcam.h"
#include "testsupport.h"
#include "xsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::WaitFor;

// -1 while no answer has come.
struct Answer {
    int saved = -1;
    // The lambda captures this, so each Answer is kept in scope until it is answered or its webcam
    // is closed.
    CWebcam::SavedCallback Callback()
    {
        return [this](bool ok) { saved = ok ? 1 : 0; };
    }
};

bool IsJpegOf(const QString& path, QSize size)
{
    QFile f(path);
    // The first three bytes must carry the JPEG signature, so an image Qt could read in another
    // format is refused.
    if (!f.open(QIODevice::ReadOnly) || !f.peek(3).startsWith("\xFF\xD8\xFF"))
        return false;
    QImageReader reader(&f);
    return reader.format() == "jpeg" && reader.read().size() == size;
}

TEST(Webcam, SnapshotOnFakeCameras)
{
    // Only firstFrameMs, the second script field, is named in the code; -1 there means no frame
    // arrives.
    const struct {
        const char* what;
        CameraScript script;
        const char* folder;   // under the scratch folder
        bool opens;
        int saved;
        int connects, captures;
    } cases[] = {
        {"a frame, then a still: a real JPEG", {}, "", true, 1, 1, 1},
        {"the driver connects on the third try", {3}, "", true, 1, 3, 1},
        {"a frame while connecting is enough", {1, -2}, "", true, 1, 1, 1},
        {"no camera: twelve tries, nothing opens", {0}, "", false, 0, 12, 0},
        {"no frame within three seconds", {1, -1}, "", true, 0, 1, 0},
        {"the still fails", {1, 20, CameraScript::Fails}, "", true, 0, 1, 1},
        {"an empty still writes nothing", {1, 20, CameraScript::Empty}, "", true, 0, 1, 1},
        {"a camera that failed after connecting", {1, 20, CameraScript::Picture, true}, "", true, 0, 1, 0},
        {"a folder that is not there", {}, "/missing", true, 0, 1, 1},
    };
    const QString root = testsupport::scratchDir();
    QWidget window;
    int n = 0;
    for (const auto& c : cases) {
        CameraLog log;
        CWebcam webcam(std::make_unique<FakeCamera>(c.script, log));
        // n gives each case its own file, so a file from an earlier case cannot satisfy
        // QFile::exists.
        const QString path = root + c.folder + QString("/%1.jpg").arg(++n);
        EXPECT_EQ(webcam.OpenWebcam(&window, QRect(0, 0, 800, 600)), c.opens) << c.what;
        EXPECT_EQ(webcam.IsWebcamOpen(), c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(log.parent, &window) << c.what;
            EXPECT_EQ(log.rect, QRect(0, 0, 800, 600)) << c.what;
        }
        // Let a failure after connecting arrive first.
        QCoreApplication::processEvents();
        Answer answer;
        QElapsedTimer clock;
        clock.start();
        webcam.SaveWebcamFrame(path, answer.Callback());
        // SaveWebcamFrame must return within 100 ms, even while a first frame is still awaited.
        EXPECT_LT(clock.elapsed(), 100) << c.what << ": the wait must not block";
        // The callback is never called from inside SaveWebcamFrame, even when it fails at once.
        EXPECT_EQ(answer.saved, -1) << c.what << ": the answer comes from the event loop";
        // 6 s covers CWebcam::kFrameWaitMs plus a margin.
        ASSERT_TRUE(WaitFor([&] { return answer.saved != -1; }, 6000)) << c.what;
        EXPECT_EQ(answer.saved, c.saved) << c.what;
        EXPECT_EQ(log.connects, c.connects) << c.what;
        EXPECT_EQ(log.captures, c.captures) << c.what;
        EXPECT_EQ(QFile::exists(path), c.saved == 1) << c.what;
        if (c.saved == 1) {
            EXPECT_TRUE(IsJpegOf(path, QSize(64, 48))) << c.what;
        }
        if (c.script.firstFrameMs == -1) {
            // A camera that sends no frame is given up only after the full frame wait; 100 ms is
            // allowed for timer slack.
            EXPECT_GE(clock.elapsed(), CWebcam::kFrameWaitMs - 100) << c.what;
        }
        webcam.CloseWebcam();
        // A camera that opened is disconnected exactly once.
        EXPECT_EQ(log.disconnects, c.opens ? 1 : 0) << c.what;
    }
}

TEST(Webcam, OpenAndCloseOnlyOnceAndClosingDropsAWaitingSnapshot)
{
    CameraLog log;
    CWebcam webcam(std::make_unique<FakeCamera>(CameraScript{1, 200}, log));
    QWidget window;
    webcam.CloseWebcam();
    EXPECT_EQ(log.disconnects, 0) << "closing a closed webcam does nothing";

    Answer closed;
    // A closed webcam still answers false from the event loop and captures nothing.
    webcam.SaveWebcamFrame(testsupport::scratchDir() + "/closed.jpg", closed.Callback());
    ASSERT_TRUE(WaitFor([&] { return closed.saved != -1; }, 1000));
    EXPECT_EQ(closed.saved, 0);
    EXPECT_EQ(log.captures, 0);

    ASSERT_TRUE(webcam.OpenWebcam(&window, QRect(0, 0, 10, 10)));
    // A second open with another rect returns true without connecting again.
    ASSERT_TRUE(webcam.OpenWebcam(&window, QRect(0, 0, 20, 20)));
    EXPECT_EQ(log.connects, 1) << "a second open makes no second camera";

    Answer dropped;
    const QString path = testsupport::scratchDir() + "/dropped.jpg";
    webcam.SaveWebcamFrame(path, dropped.Callback());
    webcam.CloseWebcam();
    // 400 ms is past the script's 200 ms first frame, so a wait that survived the close would have
    // captured by now.
    testsupport::Pause(400);
    EXPECT_EQ(dropped.saved, -1);
    EXPECT_EQ(log.captures, 0);
    EXPECT_FALSE(QFile::exists(path));

    // Opened again, it works as the first time.
    ASSERT_TRUE(webcam.OpenWebcam(&window, QRect(0, 0, 10, 10)));
    Answer again;
    webcam.SaveWebcamFrame(path, again.Callback());
    ASSERT_TRUE(WaitFor([&] { return again.saved != -1; }, 5000));
    EXPECT_EQ(again.saved, 1);
    // Reopening connects anew.
    EXPECT_EQ(log.connects, 2);
}

TEST(WebcamOnTheSystem, WithoutACameraNothingOpens)
{
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    CWebcam webcam;
    QWidget window;
    EXPECT_FALSE(webcam.OpenWebcam(&window, QRect(0, 0, 320, 240)));
    EXPECT_FALSE(webcam.IsWebcamOpen());
    Answer answer;
    const QString path = testsupport::scratchDir() + "/none.jpg";
    webcam.SaveWebcamFrame(path, answer.Callback());
    ASSERT_TRUE(WaitFor([&] { return answer.saved != -1; }, 1000));
    EXPECT_EQ(answer.saved, 0);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
