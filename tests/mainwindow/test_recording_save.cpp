// A lesson whose recording a file cannot hold: Save File says why and offers the lesson
// without the recording, the autosave keeps the pages and says so once, in the words of the
// language file.
#include "MainWindowFixture.h"

#include "DataStream.h"
#include "LangId.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Pixels a PNG encoder cannot shrink: over the first 1 MiB of a save's stream.
QImage Noise(uint32_t seed)
{
    QImage picture(800, 600, QImage::Format_RGB32);
    uint32_t state = seed;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(int(state >> 24), int(state >> 16) & 0xFF, int(state >> 8) & 0xFF));
        }
    return picture;
}

int64_t Length(CTessaroDlg& w, bool withRecording)
{
    DataStream ds;
    w.SaveToStream(ds, withRecording);
    return ds.GetLength();
}

} // namespace

TEST_F(MainWindowTest, ARecordingTooLargeForAFileIsSaidAndCanBeLeftOut)
{
    SetProgramFolderForTests(QDir(qEnvironmentVariable("WB_TEST_DATA") + "/../../assets/lang").absolutePath());
    const struct {
        uint16_t language;
        QString question;
        QString autosaved;
    } cases[] = {
        {1033, "The recording makes the lesson too large. Save it without the recording?",
         "The recording makes the lesson too large: it is autosaved without it."},
        {2052, QString::fromUtf8("录制内容使课件过大。是否不含录制内容保存？"),
         QString::fromUtf8("录制内容使课件过大：自动保存时不含录制内容。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UseSystemLanguage(c.language);
        CTessaroDlg& w = Start();
        w.show();   // the function buttons act on a shown window
        // A picture page recorded, then deleted: the recording holds a picture no page holds.
        ASSERT_TRUE(w.NewImagePage(Noise(3)));
        w.OnFunctionButton(101);
        ASSERT_TRUE(w.NewImagePage(Noise(5)));
        w.DeleteCurrentPage();
        w.OnFunctionButton(104);
        const size_t pages = size_t(w.GetPageCount());
        const size_t steps = w.Recorder().Steps().size();
        ASSERT_GE(steps, 2u);
        const int64_t without = Length(w, false);
        DataStream::SetLengthLimitForTests(int32_t((without + Length(w, true)) / 2));

        savePath = root + "/docs/lesson.inkd";
        for (const int answer : {IDNO, IDYES}) {
            asked.clear();
            answers = {answer};
            w.OnFunctionButton(105);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].first, c.question);
            EXPECT_EQ(QFileInfo::exists(savePath), answer == IDYES);
            EXPECT_EQ(size_t(w.GetPageCount()), pages);
            EXPECT_EQ(w.Recorder().Steps().size(), steps);
        }
        FileNode saved;
        ASSERT_TRUE(saved.LoadFile(savePath));
        EXPECT_EQ(size_t(saved.GetPageCount()), pages);
        EXPECT_TRUE(saved.Recorder().Steps().empty());

        asked.clear();
        ASSERT_TRUE(w.Timers().IsActive(kTimerAutoSave));
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        // The notice comes from the event loop, once.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, c.autosaved);
        EXPECT_EQ(QFileInfo(AutoSavePath()).size(), without);
        EXPECT_EQ(w.Recorder().Steps().size(), steps);

        DataStream::SetLengthLimitForTests(0);
        dlg.reset();
        QFile::remove(savePath);
    }
    SetUserDefaultLangIdForTests(std::nullopt);
    ResetLanguageState();
}
