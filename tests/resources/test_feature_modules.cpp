// The feature modules: the program's libraries leave out Poppler, Qt Multimedia, Qt Print
// Support, espeak-ng and zinnia, each module brings its library in when its feature is first used, and a
// module that cannot be loaded is said and gives nothing.
#include "FeatureModule.h"
#include "FeatureModules.h"
#include "PdfReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include <set>
#include <string>

namespace {

const char* const kFeatureLibraries[] = {"libpoppler-qt6", "libQt6Multimedia", "libQt6PrintSupport", "libespeak-ng",
                                         "libzinnia"};

// The feature libraries mapped into this process.
std::set<std::string> MappedFeatureLibraries()
{
    std::set<std::string> found;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    const QByteArray text = maps.readAll();
    for (const char* name : kFeatureLibraries)
        if (text.contains(QByteArray("/") + name))
            found.insert(name);
    return found;
}

// Taken before main: what the test program's own libraries bring, as in the real program.
const std::set<std::string> g_atStart = MappedFeatureLibraries();

bool Mapped(const char* name)
{
    return MappedFeatureLibraries().count(name) > 0;
}

QByteArray OnePagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(50, 50, 100, 100), Qt::black);
    painter.end();
    return buffer.data();
}

TEST(FeatureModules, EachLibraryIsLoadedOnlyWhenItsFeatureIsFirstUsed)
{
    EXPECT_TRUE(g_atStart.empty()) << "linked into the libraries: " << *g_atStart.begin();

    // PDF pages.
    ASSERT_NE(PdfModule(), nullptr) << FeatureModuleError(kPdfModuleFile).toStdString();
    EXPECT_TRUE(Mapped("libpoppler-qt6"));
    std::unique_ptr<IPdfDocument> pdf = OpenPdfData(OnePagePdf());
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->PageCount(), 1);
    EXPECT_NEAR(pdf->PageSize(0).width(), 612.0, 1.0);
    EXPECT_TRUE(pdf->PageSize(1).isEmpty());
    const QImage page = pdf->Render(0, 72, 72);
    ASSERT_EQ(page.size(), QSize(612, 792));
    EXPECT_EQ(page.pixelColor(100, 100), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(300, 300), QColor(Qt::white));
    // A part of the page only.
    EXPECT_EQ(pdf->Render(0, 72, 72, 0, 0, 40, 30).size(), QSize(40, 30));
    EXPECT_FALSE(OpenPdfData("%PDF-1.4 nothing more"));
    EXPECT_FALSE(OpenPdf(QStringLiteral("/nonexistent/file.pdf")));

    // Handwriting.
    EXPECT_FALSE(Mapped("libzinnia"));
    ASSERT_NE(HandwritingModule(), nullptr) << FeatureModuleError(kHandwritingModuleFile).toStdString();
    EXPECT_TRUE(Mapped("libzinnia"));
    EXPECT_FALSE(HandwritingModule()->Open(QStringLiteral("/nonexistent/model")));

    // Speech: synthesis into memory needs no sound card.
    EXPECT_FALSE(Mapped("libespeak-ng"));
    ASSERT_NE(SpeechModule(), nullptr) << FeatureModuleError(kSpeechModuleFile).toStdString();
    EXPECT_TRUE(Mapped("libespeak-ng"));
    const int rate = SpeechModule()->Start();
    ASSERT_GT(rate, 0);
    EXPECT_EQ(SpeechModule()->Start(), rate);
    std::vector<uint8_t> pcm;
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(SpeechModule()->Synthesize("one two three", "en", pcm, cancel));
    EXPECT_GT(pcm.size(), size_t(rate) / 10);
    EXPECT_EQ(pcm.size() % 2, 0u);

    // Sound, video and camera.
    EXPECT_FALSE(Mapped("libQt6Multimedia"));
    ASSERT_NE(MediaModule(), nullptr) << FeatureModuleError(kMediaModuleFile).toStdString();
    EXPECT_TRUE(Mapped("libQt6Multimedia"));
    EXPECT_EQ(&WaveDriver(), &MediaModule()->SystemWaveDriver());
    WaveFormat nonsense;
    nonsense.channels = 1;
    nonsense.samplesPerSec = 8000;
    nonsense.bitsPerSample = 12;
    EXPECT_FALSE(WaveDriver().CanPlay(kWaveMapper, nonsense));
    EXPECT_TRUE(MediaModule()->NewSoundBackend());
    EXPECT_TRUE(MediaModule()->NewWebcamBackend());
    QWidget window;
    std::unique_ptr<IVideoPlayer> player = MediaModule()->NewVideoPlayer(&window, [] { return QStringLiteral("cannot"); });
    ASSERT_TRUE(player);
    EXPECT_EQ(player->View()->parentWidget(), &window);
    EXPECT_FALSE(player->HasSource());
    EXPECT_FALSE(player->IsPlaying());

    // Printing (the export library's; its interface is not this library's).
    EXPECT_FALSE(Mapped("libQt6PrintSupport"));
    EXPECT_NE(FeatureModuleEntry("libInkoraPrint.so", "InkoraPrintModule"), nullptr);
    EXPECT_TRUE(Mapped("libQt6PrintSupport"));

    // Each module is loaded once.
    EXPECT_EQ(FeatureModuleEntry(kPdfModuleFile, kPdfModuleEntry), FeatureModuleEntry(kPdfModuleFile, kPdfModuleEntry));
    EXPECT_TRUE(FeatureModuleError(kPdfModuleFile).isEmpty());
}

TEST(FeatureModules, AModuleThatCannotBeLoadedIsSaidAndGivesNothing)
{
    QStringList told;
    SetFeatureModuleNotice([&told](const QString& text) { told << text; });
    EXPECT_FALSE(FeatureModuleFolders().isEmpty());
    const int before = FeatureModuleNoticeMark();
    EXPECT_EQ(FeatureModuleEntry("libInkoraNoSuchModule.so", "InkoraNoSuchModule"), nullptr);
    // The user is told once, with the module's name.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QLatin1String("libInkoraNoSuchModule.so"))) << told.front().toStdString();
    const QString missing = FeatureModuleError("libInkoraNoSuchModule.so");
    EXPECT_TRUE(missing.contains(QLatin1String("libInkoraNoSuchModule.so"))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(FeatureModuleFolders().front())) << missing.toStdString();
    // A request whose own load said it says nothing more.
    EXPECT_TRUE(SayFeatureModuleMissing("libInkoraNoSuchModule.so", before));
    EXPECT_EQ(told.size(), 1);
    // Asked again: still nothing, and no second attempt or notice.
    const int mark = FeatureModuleNoticeMark();
    EXPECT_EQ(FeatureModuleEntry("libInkoraNoSuchModule.so", "InkoraNoSuchModule"), nullptr);
    EXPECT_EQ(told.size(), 1);
    // A later request that failed for it says it again, once.
    EXPECT_TRUE(SayFeatureModuleMissing("libInkoraNoSuchModule.so", mark));
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.back(), told.front());
    EXPECT_TRUE(SayFeatureModuleMissing("libInkoraNoSuchModule.so", mark));
    EXPECT_EQ(told.size(), 2);
    // A module never asked for is not missing.
    EXPECT_FALSE(SayFeatureModuleMissing("libInkoraNeverAsked.so", mark));

    // A module without the entry asked for.
    EXPECT_EQ(FeatureModuleEntry(kHandwritingModuleFile, "InkoraNoSuchEntry"), nullptr);
    EXPECT_TRUE(FeatureModuleError(kHandwritingModuleFile).contains(QLatin1String("InkoraNoSuchEntry")));
    // The right entry still comes.
    EXPECT_NE(FeatureModuleEntry(kHandwritingModuleFile, kHandwritingModuleEntry), nullptr);
    EXPECT_TRUE(FeatureModuleError(kHandwritingModuleFile).isEmpty());
    EXPECT_FALSE(SayFeatureModuleMissing(kHandwritingModuleFile, mark));
    EXPECT_EQ(told.size(), 2);
    SetFeatureModuleNotice({});
}

} // namespace
