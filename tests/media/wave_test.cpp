// PCM sound: the WAVE file, the wave output and input on a driver that calls back from its
// own thread, and the writing recorder's sound.

#include "FakeWaveDriver.h"
#include "SoundRecorder.h"
#include "Wave.h"

#include "testsupport.h"

#include <QBuffer>
#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace {

// Builds a predictable byte pattern: byte i is start + 7i, kept to 8 bits. Ramp(4, 1) gives 1, 8,
// 15, 22. Since 7 and 256 share no factor, the pattern repeats only every 256 bytes, so shifted or
// reordered bytes show up in comparisons.
std::vector<uint8_t> Ramp(size_t n, int start = 0)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(start + int(i * 7));
    return bytes;
}

// Every test sound is 8 kHz mono 16-bit, so a frame is 2 bytes and frame counts are half the byte
// counts.
CWave Mono16(const std::vector<uint8_t>& bytes)
{
    CWave wave;
    wave.BuildFormat(1, 8000, 16);
    wave.SetSamples(bytes);
    return wave;
}

// A failed Store is recorded as a test failure, but whatever bytes were written are still
// returned.
QByteArray Stored(const CWave& wave)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(wave.Store(buffer));
    return buffer.data();
}

} // namespace

TEST(WaveFile, ThreeFramesOf8kHzMonoAre50BytesAndComeBack)
{
    const CWave wave = Mono16({1, 2, 3, 4, 5, 6});
    const QByteArray bytes = Stored(wave);
    EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(testsupport::bytes({
        'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
        0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0, 1, 2, 3, 4, 5, 6})));

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    CWave loaded;
    ASSERT_TRUE(loaded.Load(in));
    // GetNumSamples counts frames: 6 bytes / 2 = 3.
    EXPECT_EQ(loaded.GetNumSamples(), 3u);
    // 8000 frames per second × 2 bytes = 16000.
    EXPECT_EQ(loaded.GetFormat().avgBytesPerSec, 16000u);
    // Storing the loaded wave gives the same bytes, so loading and storing round-trip.
    EXPECT_EQ(Stored(loaded), bytes);
}

TEST(WaveFile, RefusedFilesChangeNothingAndShortDataKeepsWholeFrames)
{
    // Eight data bytes, four frames, follow a 44-byte header.
    const QByteArray good = Stored(Mono16(Ramp(8)));
    // Overwrites the bytes starting at at with part, keeping the file's length.
    auto with = [&](int at, const QByteArray& part) {
        QByteArray b = good;
        b.replace(at, part.size(), part);
        return b;
    };
    QByteArray fmt18 = good;   // a format chunk of 18 bytes moves "data" from offset 36
    // The size field is set to 18 and two bytes are inserted, so the file stays consistent and is
    // refused only for the size itself.
    fmt18[16] = 18;
    fmt18.insert(36, QByteArray(2, '\0'));
    QByteArray list = good;    // another chunk before the data
    // The chunk is 4 bytes of id, 4 of size and 4 of body: 12 bytes, inserted where "data" was.
    list.insert(36, QByteArray("LIST\x04\0\0\0abcd", 12));
    const struct {
        const char* what;
        QByteArray file;
    } refused[] = {
        {"not RIFF", with(0, "RIFX")},
        {"not WAVE", with(8, "AVI fmt ")},
        {"format chunk of 18", fmt18},
        {"LIST before the data", list},
        {"frame size 0", with(32, QByteArray(2, '\0'))},
        {"header cut short", good.left(30)},
    };
    for (const auto& c : refused) {
        // The wave already holds one frame at 8000 Hz. After each refusal that frame and format
        // must remain.
        CWave wave = Mono16({9, 9});
        QBuffer in;
        in.setData(c.file);
        in.open(QIODevice::ReadOnly);
        QString error;
        EXPECT_FALSE(wave.Load(in, &error)) << c.what;
        // Each refusal must also give a reason.
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(wave.GetNumSamples(), 1u) << c.what;
        EXPECT_EQ(wave.GetFormat().samplesPerSec, 8000u) << c.what;
    }

    // Data stated past the end of the file (4 GB here): only the whole frames present are
    // taken, nothing is allocated for the rest.
    QByteArray cut = with(40, QByteArray("\xFF\xFF\xFF\xFF", 4)).left(44 + 5);
    // The header plus 5 data bytes: with 2-byte frames that makes 2 whole frames, and the fifth
    // byte is dropped.
    QBuffer in;
    in.setData(cut);
    in.open(QIODevice::ReadOnly);
    CWave wave;
    ASSERT_TRUE(wave.Load(in));
    EXPECT_EQ(wave.GetNumSamples(), 2u);
    // The fourth data byte matches the same offset in the untouched file, so the data still starts
    // at 44.
    EXPECT_EQ(wave.GetData()[3], good[44 + 3]);
}

TEST(WaveBuffer, CopyInStaysInsideTheHeldBlock)
{
    CWaveBuffer buffer;
    buffer.Alloc(2, 2);   // 4 bytes held
    const std::vector<uint8_t> source = Ramp(16, 1);
    // Only the 4 held bytes are compared; CopyIn must clip the 16 bytes asked for to them.
    buffer.CopyIn(source.data(), 4, 4);   // asks for 16 bytes
    EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + 4), std::vector<uint8_t>(source.begin(), source.begin() + 4));
}

class WaveOutTest : public ::testing::Test {
protected:
    FakeWaveDriver driver;
    CWaveOut out;
    // ASSERT_TRUE in a helper returns only from the helper, so a test calling Open carries on even
    // after a failed open.
    void Open(const std::vector<uint8_t>& bytes)
    {
        out.SetWave(Mono16(bytes));
        out.SetDevice(CWaveDevice(kWaveMapper));
        ASSERT_TRUE(out.Open());
    }
};

TEST_F(WaveOutTest, ChunksOf4096ThreeAtATimeEachReturnQueuingTheNext)
{
    const auto bytes = Ramp(20000);
    Open(bytes);
    // -1, -1 plays every frame.
    ASSERT_TRUE(out.Play(-1, -1));
    // Each Settle lets the driver finish its queued chunks and call back. Up to 50 rounds run
    // until every byte is played, then one more so the last callback lands.
    for (int i = 0; i < 50 && driver.lastOut->Played().size() < bytes.size(); ++i)
        driver.lastOut->Settle();
    driver.lastOut->Settle();
    // 20000 = 4 × 4096 + 3616.
    EXPECT_EQ(driver.lastOut->Chunks(), (std::vector<uint32_t>{4096, 4096, 4096, 4096, 3616}));
    EXPECT_EQ(driver.lastOut->Played(), bytes);
    EXPECT_FALSE(out.IsPlaying());
}

TEST_F(WaveOutTest, ShortSoundsAndRanges)
{
    // Play returns false in every case here. The chunks are given in bytes: frames 10 to 20 are 10
    // frames, so 20 bytes, and 5000 bytes are 4096 + 904.
    const struct {
        const char* what;
        size_t bytes;
        int start, end;
        bool result;
        std::vector<uint32_t> chunks;
    } cases[] = {
        {"5000 bytes: two chunks, and false", 5000, -1, -1, false, {4096, 904}},
        {"no frames: nothing, and false", 0, -1, -1, false, {}},
        {"end past the data plays to its end", 100, -1, 1000, false, {100}},
        {"frames 10 to 20", 100, 10, 20, false, {20}},
        {"start past the end", 100, 80, -1, false, {}},
    };
    for (const auto& c : cases) {
        FakeWaveDriver local;
        CWaveOut player;
        player.SetWave(Mono16(Ramp(c.bytes)));
        ASSERT_TRUE(player.Open()) << c.what;
        EXPECT_EQ(player.Play(c.start, c.end), c.result) << c.what;
        // Two rounds cover sounds of up to two chunks.
        local.lastOut->Settle();
        local.lastOut->Settle();
        EXPECT_EQ(local.lastOut->Chunks(), c.chunks) << c.what;
    }
}

TEST_F(WaveOutTest, PlayingWhileTheLastChunkIsInTheDriverAndResetStopsTheChain)
{
    driver.holdOutput = true;
    Open(Ramp(20000));
    ASSERT_TRUE(out.Play(-1, -1));
    EXPECT_TRUE(out.IsPlaying());
    // Of the 20000 bytes only three chunks are queued at once while they are held.
    EXPECT_EQ(driver.lastOut->Chunks().size(), 3u);
    // A reset hands back what was queued and queues nothing more.
    ASSERT_TRUE(out.Reset());
    EXPECT_FALSE(out.IsPlaying());
    // Chunks released after Reset must not queue a fourth chunk or count as played.
    driver.lastOut->Release();
    EXPECT_EQ(driver.lastOut->Chunks().size(), 3u);
    EXPECT_TRUE(driver.lastOut->Played().empty());
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.Play(-1, -1)) << "closed";
}

class WaveInTest : public ::testing::Test {
protected:
    FakeWaveDriver driver;
    CWaveIn in;
    void Start(uint32_t bufferSize)
    {
        CWave format;
        format.BuildFormat(1, 8000, 16);
        in.SetFormat(format.GetFormat());
        ASSERT_TRUE(in.Open());
        ASSERT_TRUE(in.Record(bufferSize));
        ASSERT_TRUE(driver.lastIn->started_);
    }
};

TEST_F(WaveInTest, BlocksInCaptureOrderWholeFramesOnlyEmptyReturnsAddNothing)
{
    // 8-byte blocks hold 4 frames each.
    Start(8);
    EXPECT_TRUE(in.IsRecording());
    const auto first = Ramp(20, 3);
    driver.lastIn->Capture(first);   // two full blocks, 4 bytes into the third
    EXPECT_EQ(in.BlockCount(), 2u);
    ASSERT_TRUE(in.Stop());          // the third comes back with its 4 bytes
    EXPECT_EQ(in.BlockCount(), 3u);
    EXPECT_TRUE(in.IsStopping());
    CWave joined = in.JoinBlocks();
    // The joined blocks give back exactly the 20 captured bytes, in order.
    EXPECT_EQ(std::vector<uint8_t>(joined.GetData(), joined.GetData() + joined.GetDataSize()), first);

    // Odd byte counts keep whole frames; a block returned empty adds nothing.
    ASSERT_TRUE(in.Record(8));
    EXPECT_EQ(in.BlockCount(), 0u) << "a new recording drops the old blocks";
    // 3 bytes into a fresh 8-byte block.
    driver.lastIn->Capture(Ramp(3));
    driver.lastIn->ReturnOne();      // 3 bytes: one frame
    driver.lastIn->ReturnOne();      // nothing recorded
    ASSERT_TRUE(in.Stop());
    // The 3 bytes round down to one 2-byte frame. The empty block adds no block, so the count is
    // 1.
    EXPECT_EQ(in.JoinBlocks().GetDataSize(), 2u);
    EXPECT_EQ(in.BlockCount(), 1u);

    ASSERT_TRUE(in.Close());
    EXPECT_TRUE(in.Stop()) << "stopping a closed input changes nothing";
    EXPECT_EQ(in.BlockCount(), 1u);
}

class SoundRecorderTest : public ::testing::Test {
protected:
    FakeWaveDriver driver;
};

TEST_F(SoundRecorderTest, ReplayPlaysTheLastRecordingJoined)
{
    CSoundRecorder recorder;
    // Play comes before any Record.
    recorder.Play();
    EXPECT_TRUE(recorder.IsEnabled());
    EXPECT_TRUE(driver.lastOut == nullptr || driver.lastOut->Chunks().empty()) << "a replay before any recording plays nothing";

    recorder.Record();
    ASSERT_NE(driver.lastIn, nullptr);
    // Snapshot of opened, to show that the second Record opens nothing new.
    const int opened = driver.opened;
    recorder.Record();
    EXPECT_EQ(driver.opened, opened) << "a second Record while recording does nothing";
    // This first recording of 5000 bytes is discarded when the next Record starts.
    driver.lastIn->Capture(Ramp(5000, 1));
    recorder.Stop();

    recorder.Record();   // the second recording replaces the first
    const auto second = Ramp(9000, 5);
    driver.lastIn->Capture(second);
    // The replay starts while the microphone still records: it is stopped first.
    recorder.Play();
    EXPECT_EQ(recorder.GetState(), CSoundRecorder::Playing);
    ASSERT_NE(driver.lastOut, nullptr);
    // The same settling loop as in WaveOutTest, until all 9000 bytes are played.
    for (int i = 0; i < 50 && driver.lastOut->Played().size() < second.size(); ++i)
        driver.lastOut->Settle();
    driver.lastOut->Settle();
    EXPECT_EQ(driver.lastOut->Played(), second);
    EXPECT_EQ(driver.lastOutFormat.samplesPerSec, 8000u);
    EXPECT_EQ(driver.lastOutFormat.blockAlign, 2);
    recorder.Stop();
    EXPECT_EQ(recorder.GetState(), CSoundRecorder::Idle);
}

TEST_F(SoundRecorderTest, WithoutAMicrophoneItSaysSoOnceAndTouchesNothingAgain)
{
    // The driver is asked once (recordQueries is 1); after that the recorder stays disabled.
    driver.canRecord = false;
    CSoundRecorder recorder;
    int told = 0;
    recorder.SetDisabledNotice([&] { ++told; });
    recorder.Record();
    EXPECT_FALSE(recorder.IsEnabled());
    // The state still moves to Recording even though nothing opens, and later to Playing.
    EXPECT_EQ(recorder.GetState(), CSoundRecorder::Recording);
    recorder.Stop();
    recorder.Record();
    recorder.Play();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(driver.recordQueries, 1);
    EXPECT_EQ(driver.opened, 0);
    EXPECT_EQ(recorder.GetState(), CSoundRecorder::Playing);
}

// This machine's own sound system: with no microphone the recorder gives up, says so once.
TEST(SoundRecorderOnTheSystem, NoMicrophoneDisablesTheRecorder)
{
    // Runs only where Qt reports no default audio input.
    if (!QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "this machine has a microphone";
    CSoundRecorder recorder;
    int told = 0;
    recorder.SetDisabledNotice([&] { ++told; });
    recorder.Record();
    recorder.Stop();
    recorder.Record();
    EXPECT_FALSE(recorder.IsEnabled());
    EXPECT_EQ(told, 1);
}
