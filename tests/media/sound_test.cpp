// Sound links: one sound at a time, played from a copy in "TempFiles".

#include "Folders.h"
#include "Sound.h"
#include "Wave.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Played {
    QStringList files;
    int alive = 0;
    bool ended = false;
};

class FakeSound final : public ISoundBackend {
public:
    explicit FakeSound(Played& log) : log_(log) { ++log_.alive; }
    ~FakeSound() override { --log_.alive; }
    void Play(const QString& file) override { log_.files << file; }
    bool HasEnded() const override { return log_.ended; }

private:
    Played& log_;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::scratchDir();
        ASSERT_TRUE(EnsurePrivateFolder(root + "/tmp"));
        SetPrivateTempFolderForTests(root + "/tmp/");
        SetSoundBackendForTests([this] { return std::make_unique<FakeSound>(log); });
    }
    void TearDown() override
    {
        StopSound();
        SetSoundBackendForTests({});
        SetPrivateTempFolderForTests({});
    }
    QString Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString Copy(const QString& name) const { return root + "/tmp/TempFiles/" + name; }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString root;
    Played log;
};

} // namespace

TEST_F(SoundTest, PlaysACopyOneAtATimeAndAFinishedSoundCountsUntilStopped)
{
    const QString bell = Write(root + "/usb/bell.wav", "RIFF bell");
    PlaySoundFile(bell);
    ASSERT_EQ(log.files, QStringList{Copy("bell.wav")});
    EXPECT_EQ(Read(Copy("bell.wav")), "RIFF bell");
    EXPECT_TRUE(IsSoundPlaying());
    EXPECT_FALSE(IsSoundFinished());

    // A second sound stops the first before it starts.
    const QString gong = Write(root + "/share/gong.mp3", "ID3 gong");
    PlaySoundFile(gong);
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(log.files.last(), Copy("gong.mp3"));

    log.ended = true;
    EXPECT_TRUE(IsSoundPlaying()) << "played to its end and not yet stopped";
    EXPECT_TRUE(IsSoundFinished());
    StopSound();
    EXPECT_FALSE(IsSoundPlaying());
    EXPECT_FALSE(IsSoundFinished());
    EXPECT_EQ(log.alive, 0);
}

TEST_F(SoundTest, CopiesStayInTempFilesAndAFailedCopyPlaysNothing)
{
    // An older copy of that name is replaced, never played in place of a missing source.
    Write(Copy("bell.wav"), "old bell");
    PlaySoundFile(root + "/gone/bell.wav");
    EXPECT_TRUE(log.files.isEmpty());
    EXPECT_FALSE(IsSoundPlaying());

    // Only the stored path's last name is used, whatever separators it carries.
    const QString odd = Write(root + "/in/..\\..\\evil.wav", "evil");
    PlaySoundFile(odd);
    ASSERT_EQ(log.files.size(), 1);
    EXPECT_EQ(log.files.last(), Copy("evil.wav"));

    // A source already in TempFiles survives being played.
    const QString inPlace = Write(Copy("here.wav"), "here");
    PlaySoundFile(inPlace);
    EXPECT_EQ(Read(inPlace), "here");
    EXPECT_EQ(log.files.last(), Copy("here.wav"));
}

// This machine's own player, sound card or not: a stored sound plays from its copy and stops.
TEST(SoundOnTheSystem, AStoredWaveCountsAsPlayingUntilStopped)
{
    const QString root = testsupport::scratchDir();
    ASSERT_TRUE(EnsurePrivateFolder(root + "/tmp"));
    SetPrivateTempFolderForTests(root + "/tmp/");
    CWave wave;
    wave.BuildFormat(1, 8000, 16);
    wave.SetSamples(std::vector<uint8_t>(16000, 0));
    QFile file(root + "/silence.wav");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(wave.Store(file));
    file.close();
    PlaySoundFile(file.fileName());
    EXPECT_TRUE(IsSoundPlaying());
    EXPECT_TRUE(QFile::exists(root + "/tmp/TempFiles/silence.wav"));
    QCoreApplication::processEvents();
    StopSound();
    EXPECT_FALSE(IsSoundPlaying());
    SetPrivateTempFolderForTests({});
}
