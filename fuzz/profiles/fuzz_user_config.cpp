// The per-user profile and key files: any bytes in either file are read, applied and
// written back by every profile operation without a crash.
#include "Folders.h"
#include "UserConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace {

// Truncates so that a shorter input leaves none of the previous run's bytes behind; a file that
// fails to open is left as it was.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

// Input: the profile file's bytes, a NUL byte, the key file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    // Runs once per process: the folders and the program's paths stay pointed into the same
    // temporary directory for every input.
    static bool ready = [] {
        QDir().mkpath(dir.path() + "/docs/Inkora");
        QDir().mkpath(dir.path() + "/prog/UI");
        SetDocumentsFolderForTests(dir.path() + "/docs");
        SetProgramFolderForTests(dir.path() + "/prog");
        return true;
    }();
    (void)ready;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // Only the first NUL splits the input; with none, all of it is the profile and the key file is
    // written empty.
    const qsizetype split = input.indexOf('\0');
    Write(CUserConfig::ProfileFile(), split < 0 ? input : input.left(split));
    Write(CUserConfig::KeyFile(), split < 0 ? QByteArray() : input.mid(split + 1));

    CUserConfig config;
    QStringList names;
    config.GetUserNames(names);
    for (const QString& name : names) {
        // Each listed name must map back to an index inside the list it came from.
        if (config.IndexOfUser(name) < 0 || config.IndexOfUser(name) >= names.size())
            std::abort();
        config.UserExists(name);
    }
    const QString path = config.GetDefaultPath();
    // A default path, when one is set, must be absolute.
    if (!path.isEmpty() && QDir::isRelativePath(path))
        std::abort();
    std::vector<int> keys;
    config.GetUserKeys(keys);
    CUserConfig::ShownKeysText();
    config.ApplyUserKeys();
    // The first stored key, or 20 when there are none.
    config.ShowKeyInProfile(keys.empty() ? 20 : keys.front());
    config.HideKeyInProfile(71);
    config.StoreCurrentKeys();
    config.AddUser(QStringLiteral("Fuzz <&\">"), QStringLiteral("/x"));
    // The last existing user, or the one just added when there were none.
    config.SetCurrentUser(names.isEmpty() ? QStringLiteral("Fuzz <&\">") : names.back());
    config.DeleteCurrentUser();
    config.GetUserNames(names);
    return 0;
}
