#include "ProgramFonts.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace {

std::shared_future<void>& ConfigurationRead()
{
    // Left at exit only once the worker has ended.
    static std::shared_future<void> read;
    return read;
}

// Which of the program's font files the worker added to the configuration.
std::atomic<unsigned> addedFiles{0};

void ReadConfiguration()
{
    FcInit();
    unsigned added = 0;
    for (size_t i = 0; i < std::size(kProgramFontFiles); ++i) {
        const auto* path = reinterpret_cast<const FcChar8*>(kProgramFontFiles[i].path);
        if (QFileInfo::exists(QString::fromLatin1(kProgramFontFiles[i].path)) &&
            FcConfigAppFontAddFile(nullptr, path))
            added |= 1u << i;
    }
    addedFiles.store(added, std::memory_order_release);
}

void RegisterFontFiles()
{
    // Qt would otherwise read the configuration a second time beside the worker.
    if (ConfigurationRead().valid())
        ConfigurationRead().wait();
    const unsigned added = addedFiles.load(std::memory_order_acquire);
    // Reading Qt's database here also fills it on this thread. The files the configuration
    // holds are in it, unless Qt read its fonts before they were added: those are
    // registered with Qt as every other program does.
    const QStringList families = added ? QFontDatabase::families() : QStringList();
    for (size_t i = 0; i < std::size(kProgramFontFiles); ++i) {
        const ProgramFontFile& font = kProgramFontFiles[i];
        if ((added & (1u << i)) && families.contains(QString::fromLatin1(font.family)))
            continue;
        const QString file = QString::fromLatin1(font.path);
        if (QFileInfo::exists(file) && QFontDatabase::addApplicationFont(file) < 0)
            qWarning("The font %s could not be registered", font.path);
    }
}

void SetStandIns()
{
    for (const FontStandIn& entry : kFontStandIns) {
        QStringList faces;
        for (const char* face : entry.faces)
            if (face)
                faces << QString::fromUtf8(face);
        QFont::insertSubstitutions(QString::fromUtf8(entry.family), faces);
    }
}

struct Installing {
    std::mutex mutex;
    bool started = false;
    std::jthread worker;   // joined when the process ends, if nothing waited for it before
};

Installing& Install()
{
    static Installing installing;
    return installing;
}

} // namespace

void PrepareFontConfiguration()
{
    if (!ConfigurationRead().valid())
        ConfigurationRead() = std::async(std::launch::async, ReadConfiguration).share();
}

void StartInstallingProgramFonts()
{
    Installing& s = Install();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.started)
        return;
    s.started = true;
    SetStandIns();
    s.worker = std::jthread(RegisterFontFiles);
}

void InstallProgramFonts()
{
    Installing& s = Install();
    // Held while the worker ends, so that every caller returns with the fonts in place.
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.started) {
        s.started = true;
        SetStandIns();
        RegisterFontFiles();
    } else if (s.worker.joinable()) {
        s.worker.join();
    }
}

double TextPixels(const QFont& font, const QTransform& transform)
{
    const double em = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF() * 96.0 / 72.0;
    // The root of the squared terms bounds the stretch of a sheared or flattened transform
    // too, where the determinant alone would call a huge width small.
    const double stretch = std::sqrt(transform.m11() * transform.m11() + transform.m12() * transform.m12() +
                                     transform.m21() * transform.m21() + transform.m22() * transform.m22());
    if (!std::isfinite(stretch) || !std::isfinite(transform.m13()) || !std::isfinite(transform.m23()))
        return std::numeric_limits<double>::infinity();
    const double pixels = em * std::max(1.0, stretch);
    return std::isfinite(pixels) ? pixels : std::numeric_limits<double>::infinity();
}

bool TextSizeShown(double pixels)
{
    return pixels > 0 && pixels <= kMaxTextPixels;
}
