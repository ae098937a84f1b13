/*
 * Loads each optional feature module through the entry function it exports, at most once per
 * process, and picks the wave driver that sound code uses. Each accessor keeps its pointer in a
 * function-local static, so a module that failed to load stays null for the rest of the run.
 * WaveDriver prefers a driver installed for tests, then the media module's system driver, and
 * otherwise a driver that refuses every device.
 */
#include "FeatureModules.h"

#include "FeatureModule.h"

namespace {

template <class Interface>
Interface* Load(const char* file, const char* symbol)
{
    using Entry = Interface* (*)();
    auto entry = reinterpret_cast<Entry>(FeatureModuleEntry(file, symbol));
    // The entry is called only when the symbol resolved; otherwise the interface is null.
    return entry ? entry() : nullptr;
}

} // namespace

IMediaModule* MediaModule()
{
    static IMediaModule* const module = Load<IMediaModule>(kMediaModuleFile, kMediaModuleEntry);
    return module;
}

ISpeechModule* SpeechModule()
{
    static ISpeechModule* const module = Load<ISpeechModule>(kSpeechModuleFile, kSpeechModuleEntry);
    return module;
}

IHandwritingModule* HandwritingModule()
{
    static IHandwritingModule* const module = Load<IHandwritingModule>(kHandwritingModuleFile, kHandwritingModuleEntry);
    return module;
}

namespace {

// Without the media module no device can play or record.
class NoWaveDriver final : public IWaveDriver {
public:
    bool CanPlay(int, const WaveFormat&) override { return false; }
    bool CanRecord(int, const WaveFormat&) override { return false; }
    std::unique_ptr<IWaveOutDriver> OpenOut(int, const WaveFormat&, WaveDoneCallback) override { return nullptr; }
    std::unique_ptr<IWaveInDriver> OpenIn(int, const WaveFormat&, WaveDoneCallback) override { return nullptr; }
};

IWaveDriver* g_testDriver = nullptr;

} // namespace

IWaveDriver& WaveDriver()
{
    // A driver installed for tests overrides the module's driver and the fallback.
    if (g_testDriver)
        return *g_testDriver;
    static NoWaveDriver none;
    IMediaModule* media = MediaModule();
    return media ? media->SystemWaveDriver() : none;
}

void SetWaveDriverForTests(IWaveDriver* driver)
{
    // Passing null restores the normal choice on the next WaveDriver call.
    g_testDriver = driver;
}
