// Read-aloud: texts queued and spoken in order on their own thread, each in its language,
// through the wave output; a failed text does not silence the next.

#include "FakeWaveDriver.h"
#include "MediaServices.h"
#include "Speech.h"
#include "xsupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

using testsupport::WaitFor;

struct EngineLog {
    std::mutex mutex;
    int creates = 0;
    std::vector<std::pair<QString, QString>> synthesised;   // text, voice
    bool createOk = true;
    std::set<QString> failing;   // Synthesize fails
    std::set<QString> silent;    // Synthesize gives no samples

    // Returns a copy taken under the lock, so a test can compare it while the speaking thread may
    // still be appending.
    std::vector<std::pair<QString, QString>> Synthesised()
    {
        std::lock_guard lock(mutex);
        return synthesised;
    }
    int Creates()
    {
        std::lock_guard lock(mutex);
        return creates;
    }
};

class FakeEngine final : public ISpeechEngine {
public:
    explicit FakeEngine(EngineLog& log) : log_(log) {}
    // Counts each set-up. The tests expect exactly one per voice, even when createOk is false and
    // nothing is then spoken.
    bool Create() override
    {
        std::lock_guard lock(log_.mutex);
        ++log_.creates;
        return log_.createOk;
    }
    // The call is logged before its outcome is decided, so failed and silent texts still appear in
    // synthesised. The cancel flag is ignored.
    bool Synthesize(const QString& text, const QString& voice, CWave& wave, const std::atomic<bool>&) override
    {
        std::lock_guard lock(log_.mutex);
        log_.synthesised.emplace_back(text, voice);
        if (log_.failing.count(text))
            return false;
        // 10 ms of 8 kHz mono: the text's bytes, padded to whole frames.
        std::vector<uint8_t> bytes(160, 0);
        const QByteArray utf8 = text.toUtf8();
        // At most 160 bytes are copied. A 200-byte UTF-8 text is cut to 160, and a 5-byte one is
        // followed by 155 zeros. 160 bytes are 80 16-bit frames, 10 ms at 8 kHz.
        std::copy(utf8.begin(), utf8.begin() + std::min<qsizetype>(utf8.size(), 160), bytes.begin());
        wave.BuildFormat(1, 8000, 16);
        // A silent text still returns true with a format but no samples, so the voice gets a
        // result it must not open an output for.
        if (!log_.silent.count(text))
            wave.SetSamples(bytes);
        return true;
    }

private:
    EngineLog& log_;
};

// Mandarin is chosen only on Han characters. One ideograph anywhere switches the voice, even
// beyond the basic plane, where QString holds it as a surrogate pair. Kana, Cyrillic, full-width
// punctuation and empty text stay English.
TEST(SpeechVoice, ChineseTextGetsTheMandarinVoiceEverythingElseEnglish)
{
    const struct {
        QString text;
        const char* voice;
    } cases[] = {
        {"Hello", "en"},
        {QString::fromUtf8("你好"), "cmn"},
        {QString::fromUtf8("Area 面积 = 12"), "cmn"},
        {QString::fromUtf8("\xF0\xA0\x80\x80"), "cmn"},   // U+20000, beyond the basic plane
        {QString::fromUtf8("こんにちは"), "en"},            // kana only
        {QString::fromUtf8("Привет, 1 + 2"), "en"},
        {QString::fromUtf8("，。！"), "en"},                 // Chinese punctuation alone
        {"", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceForText(c.text), QLatin1String(c.voice)) << c.text.toStdString();
}

TEST(SpeechVoice, QueuedTextsAreSpokenInOrderAndAFailureSilencesNothingAfterIt)
{
    const struct {
        const char* what;
        bool createOk;
        QStringList texts;
        std::set<QString> failing, silent;
        std::vector<std::pair<QString, QString>> synthesised;
        int played;
    } cases[] = {
        {"texts in order, each in its language", true, {"one", QString::fromUtf8("二"), "three"}, {}, {},
         {{"one", "en"}, {QString::fromUtf8("二"), "cmn"}, {"three", "en"}}, 3},
        {"a failed text, then one that speaks", true, {"bad", "good"}, {"bad"}, {},
         {{"bad", "en"}, {"good", "en"}}, 1},
        {"a text synthesised to nothing plays nothing", true, {"hush", "after"}, {}, {"hush"},
         {{"hush", "en"}, {"after", "en"}}, 1},
        {"blank texts are not queued", true, {"", "  \n", "word"}, {}, {}, {{"word", "en"}}, 1},
        {"no engine: set up once, nothing spoken", false, {"one", "two"}, {}, {}, {}, 0},
    };
    // Each case gets its own driver and log, so counters such as opened start at zero.
    for (const auto& c : cases) {
        FakeWaveDriver driver;
        EngineLog log;
        log.createOk = c.createOk;
        log.failing = c.failing;
        log.silent = c.silent;
        {
            // The voice lives in this inner block, so it is destroyed before the log is read. The
            // log must outlive the engine, which holds a reference to it.
            CSpeechVoice voice(std::make_unique<FakeEngine>(log));
            for (const QString& text : c.texts)
                voice.SpeakText(text);
            // IsIdle is polled for up to 10 s because speaking happens on the voice's own thread.
            ASSERT_TRUE(WaitFor([&] { return voice.IsIdle(); }, 10000)) << c.what;
        }
        EXPECT_EQ(log.Synthesised(), c.synthesised) << c.what;
        // Create is expected once per voice, not once per text, in every case, including the one
        // where it fails.
        EXPECT_EQ(log.Creates(), 1) << c.what;
        // A failed or silent text opens no output. So "bad, good" synthesises 2 texts but plays 1.
        EXPECT_EQ(driver.opened, c.played) << c.what;
        // lastOutFormat stays zeroed when nothing was opened; otherwise it carries the engine's
        // 8000.
        EXPECT_EQ(driver.lastOutFormat.samplesPerSec, c.played ? 8000u : 0u) << c.what;
    }
}

// The next text waits for the one still being heard; leaving cuts a held one short.
TEST(SpeechVoice, ANewTextWaitsBehindTheOneBeingSpoken)
{
    FakeWaveDriver driver;
    // holdOutput keeps the first text's output unfinished, so the test can see whether the second
    // one waits.
    driver.holdOutput = true;
    EngineLog log;
    auto voice = std::make_unique<CSpeechVoice>(std::make_unique<FakeEngine>(log));
    voice->SpeakText("first");
    voice->SpeakText("second");
    ASSERT_TRUE(WaitFor([&] { return driver.opened == 1; }, 5000));
    // The 300 ms pause gives the thread time to start the second text too early. A single
    // synthesis afterwards shows that it waited.
    testsupport::Pause(300);
    EXPECT_EQ(log.Synthesised().size(), 1u) << "the second text did not wait";
    // Releasing the held output lets the first text finish; only then may the second be
    // synthesised and a second output opened.
    driver.lastOut->Release();
    ASSERT_TRUE(WaitFor([&] { return driver.opened == 2; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return log.Synthesised().size() == 2; }, 5000));
    EXPECT_EQ(log.Synthesised()[1].first, "second");
    // Still held: the voice goes at once all the same.
    voice.reset();
}

TEST(SpeechVoice, WithoutAnOutputEachTextIsDroppedAndTheServicesSaySoOnce)
{
    FakeWaveDriver driver;
    // With canPlay false the output is refused, so each text is synthesised and then dropped.
    driver.canPlay = false;
    EngineLog log;
    std::atomic<int> notices{0};
    {
        CSpeechVoice voice(std::make_unique<FakeEngine>(log));
        voice.SetNoOutputNotice([&] { ++notices; });
        voice.SpeakText("a");
        voice.SpeakText("b");
        ASSERT_TRUE(WaitFor([&] { return voice.IsIdle(); }, 5000));
    }
    // The voice on its own gives a notice for every dropped text, two here. The services below
    // give it only once.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(log.Synthesised().size(), 2u);

    // The services build their voice through this factory. It reuses the same log, so synthesised
    // grows from 2 to 4.
    SetSpeechEngineForTests([&] { return std::make_unique<FakeEngine>(log); });
    int told = 0;
    {
        CMediaServices services;
        services.SetNoOutputNotice([&] { ++told; });
        services.SpeakText("c");
        services.SpeakText("d");
        ASSERT_TRUE(WaitFor([&] { return told == 1 && log.Synthesised().size() == 4; }, 5000));
        // A sound file that cannot be played must not add a second notice; the pause gives one
        // time to arrive.
        services.PlaySoundFile("/nonexistent/bell.wav");
        testsupport::Pause(200);
    }
    // Cleared so that later tests get the default engine again.
    SetSpeechEngineForTests({});
    EXPECT_EQ(told, 1);
}

// ---- espeak-ng itself: synthesis into memory needs no sound card ----

TEST(EspeakEngine, SpeaksEnglishAndMandarinIntoMemory)
{
    // This is the real installed engine, so the test needs its data files.
    auto engine = CreateEspeakEngine();
    ASSERT_TRUE(engine->Create()) << "espeak-ng and its data are installed with the build's packages";
    // go is false, meaning not cancelled; stop below is true and cancels.
    const std::atomic<bool> go{false};
    const struct {
        QString text;
        const char* voice;
    } cases[] = {
        {"Hello, class.", "en"},
        {QString::fromUtf8("你好，同学们。"), "cmn"},
    };
    for (const auto& c : cases) {
        CWave wave;
        ASSERT_TRUE(engine->Synthesize(c.text, c.voice, wave, go)) << c.voice;
        const WaveFormat f = wave.GetFormat();
        EXPECT_EQ(f.channels, 1) << c.voice;
        EXPECT_EQ(f.bitsPerSample, 16) << c.voice;
        ASSERT_GT(f.samplesPerSec, 0u) << c.voice;
        // At least a quarter of a second, and not all silence.
        EXPECT_GT(wave.GetNumSamples(), f.samplesPerSec / 4) << c.voice;
        const auto* samples = reinterpret_cast<const int16_t*>(wave.GetData());
        // A peak above 1000 out of 32767 shows audible speech, not near-silence.
        EXPECT_TRUE(std::any_of(samples, samples + wave.GetNumSamples(), [](int16_t s) { return std::abs(s) > 1000; }))
            << c.voice;
    }
    CWave none;
    // An unknown voice name makes Synthesize fail rather than fall back to another voice.
    EXPECT_FALSE(engine->Synthesize("Hello", "zz", none, go));

    // A cancelled text stops early; the engine still speaks the next.
    const QString longText = QString("This sentence is long enough to be spoken in many pieces. ").repeated(8);
    const std::atomic<bool> stop{true};
    CWave whole, cut;
    ASSERT_TRUE(engine->Synthesize(longText, "en", whole, go));
    // The result is ignored, since a cancelled synthesis is only judged by how much it produced.
    engine->Synthesize(longText, "en", cut, stop);
    // Cut must be under a quarter of whole, so cancellation is checked during synthesis, not only
    // at its end.
    EXPECT_LT(cut.GetNumSamples(), whole.GetNumSamples() / 4);
    CWave after;
    // Shows that the cancelled call left the engine able to speak again.
    EXPECT_TRUE(engine->Synthesize("again", "en", after, go));
    EXPECT_GT(after.GetNumSamples(), 0u);
}

TEST(SpeechOnTheSystem, WithoutASoundCardTheTextIsSynthesisedAndDropped)
{
    // 22050 Hz mono 16-bit: blockAlign is 2 bytes per frame, and 22050 × 2 = 44100 bytes per
    // second.
    WaveFormat format;
    format.channels = 1;
    format.samplesPerSec = 22050;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.avgBytesPerSec = 44100;
    // Skipped where an output exists, because the test expects each text to be dropped.
    if (WaveDriver().CanPlay(kWaveMapper, format))
        GTEST_SKIP() << "this machine has a sound output";
    std::atomic<int> notices{0};
    CSpeechVoice voice;
    voice.SetNoOutputNotice([&] { ++notices; });
    voice.SpeakText("Hello");
    voice.SpeakText(QString::fromUtf8("你好"));
    // 20 s is allowed because real synthesis of both texts runs before each drop.
    ASSERT_TRUE(WaitFor([&] { return voice.IsIdle(); }, 20000));
    EXPECT_EQ(notices, 2);
}

} // namespace
