#include "BaseHelpers.h"
#include "Clock.h"
#include "Folders.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    explicit EnvGuard(const char* name) : name(name), had(qEnvironmentVariableIsSet(name)), value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    const char* name;
    bool had;
    QByteArray value;
};

} // namespace

TEST(Clock, TickSourceCanBeReplacedAndRestored)
{
    uint32_t fake = 0xFFFFFFF0u;
    SetTickSource([&] { return fake; });
    EXPECT_EQ(Tick(), 0xFFFFFFF0u);
    fake += 0x20;   // wraps
    EXPECT_EQ(Tick(), 0x10u);
    SetTickSource(nullptr);
    const uint32_t a = Tick();
    const uint32_t b = Tick();
    EXPECT_LT(uint32_t(b - a), 1000u);   // the real clock is monotonic
}

TEST(Clock, BusyWaitCountsTicksAcrossTheWrap)
{
    struct Case { uint32_t start; unsigned wait; int calls; } cases[] = {
        {100, 0, 2},             // returns at once, even on a stopped clock
        {100, 50, 6},            // start, then 10 per look until 50 have passed
        {0xFFFFFFF0u, 50, 6},    // the wrap does not stall it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        uint32_t now = c.start;
        int calls = 0;
        SetTickSource([&] {
            ++calls;
            const uint32_t t = now;
            if (c.wait)
                now += 10;
            return t;
        });
        BusyWait(c.wait);
        SetTickSource(nullptr);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(Clock, ScreenSizeOverride)
{
    SetScreenSizeForTests(QSize(1024, 768));
    EXPECT_EQ(ScreenSize(), QSize(1024, 768));
    EXPECT_EQ(GetScreenWidth(), 1024);
    EXPECT_EQ(GetScreenHeight(), 768);
    SetScreenSizeForTests(QSize());
    EXPECT_TRUE(ScreenSize().isValid());
    EXPECT_GT(ScreenSize().width(), 0);
}

TEST(Folders, ProgramAndDocumentsFolders)
{
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(GetModuleFolder(), ProgramFolder());
    EXPECT_FALSE(ProgramFolder().endsWith('/'));
    SetProgramFolderForTests(QStringLiteral("/opt/velmora/"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/velmora"));
    SetProgramFolderForTests(QString());
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());

    SetDocumentsFolderForTests(QStringLiteral("/home/t/Documents"));
    EXPECT_EQ(DocumentsFolder(), QStringLiteral("/home/t/Documents"));
    SetDocumentsFolderForTests(QString());
    EXPECT_FALSE(DocumentsFolder().isEmpty());
}

TEST(Folders, PrivateFoldersAreOwnedDirectoriesOfMode0700)
{
    const QString dir = testsupport::scratchDir();
    struct Case { const char* name; std::function<void(const QString&)> prepare; bool ok; } cases[] = {
        {"new", [](const QString&) {}, true},
        {"existing with a loose mode", [](const QString& p) { QDir().mkpath(p); ::chmod(QFile::encodeName(p), 0777); }, true},
        {"a symlink to a folder", [&](const QString& p) { QFile::link(dir, p); }, false},
        {"a plain file", [](const QString& p) { touch(p); }, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QStringLiteral("/p%1").arg(i++);
        c.prepare(path);
        EXPECT_EQ(EnsurePrivateFolder(path), c.ok);
        if (c.ok) {
            EXPECT_EQ(modeOf(path), mode_t(0700));
        }
    }
    EXPECT_FALSE(EnsurePrivateFolder(dir + QStringLiteral("/missing/parent")));
}

TEST(Folders, PrivateTempFolderIsNeverATakenName)
{
    EnvGuard guard("TMPDIR");
    const QString tmp = testsupport::scratchDir();
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString preferred = tmp + QStringLiteral("/velmora-%1").arg(::getuid());
    const QString elsewhere = testsupport::scratchDir();
    ASSERT_TRUE(QFile::link(elsewhere, preferred));   // planted by someone else

    SetPrivateTempFolderForTests(QString());   // look it up afresh
    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(folder.startsWith(tmp + '/'));
    EXPECT_NE(folder, preferred + '/');
    EXPECT_FALSE(QFileInfo(folder.chopped(1)).isSymLink());
    EXPECT_EQ(modeOf(folder.chopped(1)), mode_t(0700));
    EXPECT_EQ(GetTempFolder(), folder);

    ASSERT_TRUE(QFile::remove(preferred));
    SetPrivateTempFolderForTests(QString());
    EXPECT_EQ(PrivateTempFolder(), preferred + '/');
    EXPECT_EQ(modeOf(preferred), mode_t(0700));
    SetPrivateTempFolderForTests(QString());
}

TEST(Folders, RuntimeFolderPrefersAPrivateXdgRuntimeDir)
{
    EnvGuard xdg("XDG_RUNTIME_DIR");
    EnvGuard tmpdir("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(testsupport::scratchDir()));
    SetPrivateTempFolderForTests(QString());

    const QString runtime = testsupport::scratchDir();
    ::chmod(QFile::encodeName(runtime), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    SetRuntimeFolderForTests(QString());
    EXPECT_EQ(RuntimeFolder(), runtime + QStringLiteral("/velmora"));
    EXPECT_EQ(modeOf(RuntimeFolder()), mode_t(0700));

    // A runtime folder others can enter is not used.
    const QString loose = testsupport::scratchDir();
    ::chmod(QFile::encodeName(loose), 0755);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(loose));
    SetRuntimeFolderForTests(QString());
    EXPECT_TRUE(RuntimeFolder().startsWith(PrivateTempFolder()));

    qunsetenv("XDG_RUNTIME_DIR");
    SetRuntimeFolderForTests(QString());
    const QString fallback = RuntimeFolder();
    EXPECT_TRUE(fallback.startsWith(PrivateTempFolder()));
    EXPECT_EQ(modeOf(fallback), mode_t(0700));
    SetRuntimeFolderForTests(QString());
    SetPrivateTempFolderForTests(QString());
}

TEST(Folders, SortedEntriesIgnoreCase)
{
    const QString dir = testsupport::scratchDir();
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "a2.txt", "skip.png"})
        touch(dir + '/' + QLatin1String(name));
    QDir().mkpath(dir + QStringLiteral("/Sub.txt"));
    EXPECT_EQ(SortedEntries(dir, {"*.txt"}, QDir::Files), (QStringList{"A.txt", "a2.txt", "b.txt", "c.TXT"}));
    EXPECT_EQ(SortedEntries(dir, {}, QDir::Dirs), (QStringList{"Sub.txt"}));
    EXPECT_TRUE(SortedEntries(dir + QStringLiteral("/none"), {}, QDir::Files).isEmpty());
}

TEST(Folders, PathHelpers)
{
    struct Join { const char* folder; const char* name; const char* joined; } joins[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"", "b", "b"}, {"/", "x", "/x"},
    };
    for (const auto& j : joins)
        EXPECT_EQ(JoinPath(j.folder, j.name), QString::fromLatin1(j.joined));

    struct Plain { const char* stored; const char* name; } plains[] = {
        {"C:\\dir\\f.png", "f.png"}, {"/a/b/c.txt", "c.txt"}, {"a\\b/c", "c"}, {"name", "name"},
        {"dir/", ""}, {"", ""}, {"..\\..\\evil", "evil"},
    };
    for (const auto& p : plains)
        EXPECT_EQ(PlainFileName(p.stored), QString::fromLatin1(p.name));
}
