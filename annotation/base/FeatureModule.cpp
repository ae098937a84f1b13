/*
 * Loads optional shared libraries on demand with dlopen, looking for each module file in a list of
 * folders. It remembers each module by its file name in a process-wide map guarded by one mutex. A
 * module that fails is never tried again; its error text is kept, and the registered notice is
 * told about it once. A global counter of notices, together with each module's toldAt, lets a user
 * request repeat a notice that was given before the request began. Entry points are looked up with
 * dlsym on each call.
 */
#include "FeatureModule.h"

#include "Language.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// A map entry whose handle is still null after its first load attempt marks a failed module.
// Entries are never removed, so loaded handles stay open until the process ends.
struct Loaded {
    void* handle = nullptr;
    QString error;
    int toldAt = 0;   // the count of notices when this one's was last told
};

std::mutex g_mutex;
// This counter only grows, by one for each notice told; request marks are compared against it.
int g_told = 0;

std::function<void(const QString&)>& Notice()
{
    static std::function<void(const QString&)> notice;
    return notice;
}

std::map<std::string, Loaded>& Modules()
{
    static std::map<std::string, Loaded> modules;
    return modules;
}

QStringList& TestFolders()
{
    static QStringList folders;
    return folders;
}

// Tells the module's notice outside the lock: the notice may ask for another module.
void TellMissing(std::unique_lock<std::mutex>& lock, Loaded& module, const char* file)
{
    // The module's toldAt takes the new count, so a mark taken earlier is lower and a mark taken
    // later is equal or higher.
    module.toldAt = ++g_told;
    // The notice is copied while the lock is held, so another thread calling
    // SetFeatureModuleNotice cannot change it during the call. The lock stays released afterwards;
    // both callers return right after.
    const std::function<void(const QString&)> notice = Notice();
    lock.unlock();
    if (notice)
        notice(GetLanguageText(388, QStringLiteral("This feature is not available.")) + QLatin1Char('\n')
               + GetLanguageText(389, QStringLiteral("Missing: %1"), QString::fromLatin1(file)));
}

} // namespace

void SetFeatureModuleFoldersForTests(const QStringList& folders)
{
    std::lock_guard lock(g_mutex);
    TestFolders() = folders;
}

QStringList FeatureModuleFolders()
{
    // A non-empty test list replaces the usual folders completely.
    if (!TestFolders().isEmpty())
        return TestFolders();
    // The executable's folder, not the program folder the tests may point elsewhere.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // When the executable's link cannot be resolved, no folder is searched, and the error then
    // says the file is in none of them.
    if (folder.isEmpty())
        return {};
    return {folder, folder + QStringLiteral("/lib")};
}

void SetFeatureModuleNotice(std::function<void(const QString&)> notice)
{
    std::lock_guard lock(g_mutex);
    Notice() = std::move(notice);
}

void* FeatureModuleEntry(const char* file, const char* symbol)
{
    std::unique_lock lock(g_mutex);
    // fresh is true only the first time a file name is asked for.
    auto [it, fresh] = Modules().try_emplace(file);
    Loaded& module = it->second;
    // An earlier failure is final: the module is not searched for again and its notice is not
    // repeated here.
    if (!fresh && !module.handle)
        return nullptr;   // failed before: said once
    if (!module.handle) {
        QStringList reasons;
        // The first folder that holds the file and loads wins. A folder whose copy fails to load
        // adds its dlerror text, and the search goes on to the next folder.
        for (const QString& folder : FeatureModuleFolders()) {
            const QString path = folder + QLatin1Char('/') + QString::fromLatin1(file);
            if (!QFileInfo::exists(path))
                continue;
            // Local: the modules' own libraries stay out of the program's symbol lookups.
            module.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (module.handle)
                break;
            reasons << QString::fromLocal8Bit(dlerror());
        }
        if (!module.handle) {
            // With no copy found, the error lists the searched folders; otherwise it joins every
            // load failure.
            module.error = reasons.isEmpty()
                               ? QStringLiteral("%1 is in none of %2").arg(QString::fromLatin1(file),
                                                                          FeatureModuleFolders().join(QStringLiteral(", ")))
                               : reasons.join(QStringLiteral("; "));
            qWarning("The module %s could not be loaded, so its feature is not available: %s", file,
                     qPrintable(module.error));
            TellMissing(lock, module, file);
            return nullptr;
        }
    }
    // This clears any earlier dlerror state before the lookup.
    dlerror();
    void* entry = dlsym(module.handle, symbol);
    // A missing symbol does not mark the module as missing. The handle is kept, a later call
    // retries dlsym, and a success clears the error.
    if (!entry) {
        module.error = QStringLiteral("%1 has no %2").arg(QString::fromLatin1(file), QString::fromLatin1(symbol));
        qWarning("The module %s could not be used: %s", file, qPrintable(module.error));
    } else {
        module.error.clear();
    }
    return entry;
}

bool FeatureModuleMissing(const char* file)
{
    std::lock_guard lock(g_mutex);
    auto it = Modules().find(file);
    // A module never asked for counts as not missing.
    return it != Modules().end() && !it->second.handle;
}

int FeatureModuleNoticeMark()
{
    std::lock_guard lock(g_mutex);
    return g_told;
}

bool SayFeatureModuleMissing(const char* file, int mark)
{
    std::unique_lock lock(g_mutex);
    auto it = Modules().find(file);
    if (it == Modules().end() || it->second.handle)
        return false;
    // For example, a request takes mark 3. If this module's notice was told at 2, it is told again
    // and toldAt becomes 4. If the module first failed during the request (toldAt 4), nothing more
    // is said.
    if (it->second.toldAt <= mark)
        TellMissing(lock, it->second, file);
    return true;
}

QString FeatureModuleError(const char* file)
{
    std::lock_guard lock(g_mutex);
    auto it = Modules().find(file);
    return it == Modules().end() ? QString() : it->second.error;
}
