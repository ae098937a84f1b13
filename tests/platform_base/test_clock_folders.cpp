/*
 * Tests the tick clock, the screen size, and the folder helpers that pick, create, check and clear
 * the program's folders. Overrides are set through the ForTests setters, and each test passes an
 * empty value to clear them, so later tests see the real sources again. The UserFolders fixture
 * gives each test a fresh HOME with no XDG variables and a TMPDIR whose usual names are symlinks
 * planted elsewhere. Its Forget drops the cached folders so the next lookup starts fresh. Its
 * EnvGuard members restore every environment variable it changes.
 */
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
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reports the permission bits of the path itself, including setuid, setgid and sticky. lstat
// reports a symlink's own mode, not its target's. A path that is missing gives 0, which never
// equals 0700, so a failed creation shows up as a mismatch.
mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Creates an empty file or truncates one. The ASSERT here returns only from this helper and not
// from the calling test, so the caller goes on after a failed open.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    // qgetenv returns an empty array both for an unset variable and for one set to empty. had
    // keeps the two apart, so the destructor can unset again rather than leave an empty variable
    // behind.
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
    // Starts 16 ticks before the 32-bit wrap. Adding 0x20 gives 0x10 modulo 2^32, so Tick must
    // pass the source's value through without widening or clamping it.
    uint32_t fake = 0xFFFFFFF0u;
    SetTickSource([&] { return fake; });
    EXPECT_EQ(Tick(), 0xFFFFFFF0u);
    fake += 0x20;   // wraps
    EXPECT_EQ(Tick(), 0x10u);
    // Passing nullptr puts back the real clock. Subtracting in uint32_t keeps the check right even
    // if the real counter wraps between the two reads.
    SetTickSource(nullptr);
    const uint32_t a = Tick();
    const uint32_t b = Tick();
    EXPECT_LT(uint32_t(b - a), 1000u);   // the real clock is monotonic
}

TEST(Clock, BusyWaitCountsTicksAcrossTheWrap)
{
    // calls counts how often BusyWait reads the tick source. With start 100 and wait 50, it reads
    // 100, 110, 120, 130, 140 and 150: six reads, the last being the first at which 50 ticks have
    // passed. The wrap case gives the same six reads because the elapsed time is taken as an
    // unsigned difference.
    struct Case { uint32_t start; unsigned wait; int calls; } cases[] = {
        {100, 0, 2},             // returns at once, even on a stopped clock
        {100, 50, 6},            // start, then 10 per look until 50 have passed
        {0xFFFFFFF0u, 50, 6},    // the wrap does not stall it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        uint32_t now = c.start;
        int calls = 0;
        // The fake source moves 10 ticks per read only when wait is nonzero, so the zero case sees
        // a stopped clock. It captures now and calls by reference, so it is removed before the
        // loop body ends and those locals go away.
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
    // An empty QSize clears the override. After that ScreenSize reports the real screen, which the
    // test only checks is valid and positive.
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
    // The folder has no trailing slash. An override given with one is stored without it, and an
    // empty QString brings back applicationDirPath.
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(GetModuleFolder(), ProgramFolder());
    EXPECT_FALSE(ProgramFolder().endsWith('/'));
    SetProgramFolderForTests(QStringLiteral("/opt/velmora/"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/velmora"));
    SetProgramFolderForTests(QString());
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());

    // A documents override comes back exactly as given. Once it is cleared, the test only expects
    // some non-empty default.
    SetDocumentsFolderForTests(QStringLiteral("/home/t/Documents"));
    EXPECT_EQ(DocumentsFolder(), QStringLiteral("/home/t/Documents"));
    SetDocumentsFolderForTests(QString());
    EXPECT_FALSE(DocumentsFolder().isEmpty());
}

TEST(Folders, PrivateFoldersAreOwnedDirectoriesOfMode0700)
{
    const QString dir = testsupport::scratchDir();
    // Each case prepares its path and then calls EnsurePrivateFolder. A new folder is created, and
    // an existing folder with mode 0777 is tightened to 0700. A symlink is refused even though it
    // leads to a real folder, and so is a plain file.
    struct Case { const char* name; std::function<void(const QString&)> prepare; bool ok; } cases[] = {
        {"new", [](const QString&) {}, true},
        {"existing with a loose mode", [](const QString& p) { QDir().mkpath(p); ::chmod(QFile::encodeName(p), 0777); }, true},
        {"a symlink to a folder", [&](const QString& p) { QFile::link(dir, p); }, false},
        {"a plain file", [](const QString& p) { touch(p); }, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own name, p0 to p3, so one case's leftovers cannot
        // affect the next.
        const QString path = dir + QStringLiteral("/p%1").arg(i++);
        c.prepare(path);
        EXPECT_EQ(EnsurePrivateFolder(path), c.ok);
        if (c.ok) {
            EXPECT_EQ(modeOf(path), mode_t(0700));
        }
    }
    // Fails when the parent is missing, so EnsurePrivateFolder does not create intermediate
    // folders.
    EXPECT_FALSE(EnsurePrivateFolder(dir + QStringLiteral("/missing/parent")));
}

// A fresh home with no XDG variables, and a shared temporary folder in which another
// user has already taken the names the programs once used there.
class UserFolders : public ::testing::Test {
protected:
    // HOME is set to 0700 so the folders made under it can pass the private-folder checks. The
    // symlinks planted in TMPDIR let the tests show that lookups land in the home rather than in
    // the shared temporary folder.
    void SetUp() override
    {
        home = testsupport::scratchDir() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(home));
        ::chmod(QFile::encodeName(home), 0700);
        qputenv("HOME", QFile::encodeName(home));
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
        const QString sharedTmp = testsupport::scratchDir();
        qputenv("TMPDIR", QFile::encodeName(sharedTmp));
        const QString elsewhere = testsupport::scratchDir();
        for (const QString& taken : {QStringLiteral("velmora-%1").arg(::getuid()), QStringLiteral("Inkora")})
            ASSERT_TRUE(QFile::link(elsewhere, sharedTmp + '/' + taken));
        Forget();
    }
    void TearDown() override { Forget(); }

    // Passing empty strings to the ForTests setters makes the next lookup start fresh, as another
    // process of the user would.
    static void Forget()
    {
        SetPrivateTempFolderForTests(QString());
        SetRuntimeFolderForTests(QString());
        SetStateHomeForTests(QString());
    }

    // Members are built before SetUp runs and destroyed after TearDown. The guards therefore save
    // the environment before SetUp changes it and restore it after the test.
    EnvGuard envHome{"HOME"}, envRuntime{"XDG_RUNTIME_DIR"}, envCache{"XDG_CACHE_HOME"}, envState{"XDG_STATE_HOME"},
        envTmp{"TMPDIR"};
    QString home;
};

TEST_F(UserFolders, EveryFolderLiesInTheHomeAndIsTheSameAtEveryLookup)
{
    // The temporary folder's path ends in a slash and the runtime folder's does not. GetTempFolder
    // gives the same path as PrivateTempFolder.
    const QString temp = PrivateTempFolder();
    const QString runtime = RuntimeFolder();
    const QString state = UserStateFolder(QStringLiteral("Inkora"));
    EXPECT_EQ(temp, home + QStringLiteral("/.cache/velmora/tmp/"));
    EXPECT_EQ(runtime, home + QStringLiteral("/.cache/velmora/run"));
    EXPECT_EQ(state, home + QStringLiteral("/.local/state/Inkora"));
    EXPECT_EQ(GetTempFolder(), temp);
    // chopped(1) drops the temporary folder's trailing slash. The intermediate levels
    // .cache/velmora and .local are checked as well, and must also be 0700.
    for (const QString& folder : {temp.chopped(1), runtime, state, home + QStringLiteral("/.cache/velmora"),
                                  home + QStringLiteral("/.local")})
        EXPECT_EQ(modeOf(folder), mode_t(0700)) << folder.toStdString();

    // Another process of the user (a fresh lookup) comes to the same folders.
    Forget();
    EXPECT_EQ(PrivateTempFolder(), temp);
    EXPECT_EQ(RuntimeFolder(), runtime);
    EXPECT_EQ(UserStateFolder(QStringLiteral("Inkora")), state);
}

TEST_F(UserFolders, XdgVariablesChooseTheBaseOnlyWhenTheyAreUsable)
{
    // privateDir is 0700, looseDir is 0777, and link is a symlink to privateDir. cacheRun is where
    // the runtime folder falls back to inside the home.
    const QString scratch = testsupport::scratchDir();
    const QString privateDir = scratch + QStringLiteral("/private");
    const QString looseDir = scratch + QStringLiteral("/loose");
    QDir().mkpath(privateDir);
    QDir().mkpath(looseDir);
    ::chmod(QFile::encodeName(privateDir), 0700);
    ::chmod(QFile::encodeName(looseDir), 0777);
    const QString linkToPrivate = scratch + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(privateDir, linkToPrivate));
    const QString cacheRun = home + QStringLiteral("/.cache/velmora/run");

    // An expected value of QString() means the lookup refuses outright instead of falling back.
    // XDG_RUNTIME_DIR is used only when it is absolute, private and not a symlink; otherwise the
    // runtime folder falls back to the cache home. XDG_CACHE_HOME may be reached through a
    // symlink, but a loose cache home or state home gives an empty path. A relative value falls
    // back to the home.
    struct Case {
        const char* name;
        const char* variable;
        QString value;
        std::function<QString()> lookup;
        QString expected;
    } cases[] = {
        {"private runtime folder", "XDG_RUNTIME_DIR", privateDir, RuntimeFolder, privateDir + "/velmora"},
        {"temporary files in the private runtime folder", "XDG_RUNTIME_DIR", privateDir,
         [] { return PrivateTempFolder(); }, privateDir + "/velmora/tmp/"},
        {"runtime folder others may enter", "XDG_RUNTIME_DIR", looseDir, RuntimeFolder, cacheRun},
        {"runtime folder that is a symlink", "XDG_RUNTIME_DIR", linkToPrivate, RuntimeFolder, cacheRun},
        {"temporary files beside a loose runtime folder", "XDG_RUNTIME_DIR", looseDir,
         [] { return PrivateTempFolder(); }, home + "/.cache/velmora/tmp/"},
        {"relative runtime folder", "XDG_RUNTIME_DIR", QStringLiteral("run"), RuntimeFolder, cacheRun},
        {"cache home", "XDG_CACHE_HOME", privateDir, RuntimeFolder, privateDir + "/velmora/run"},
        {"cache home reached by a symlink", "XDG_CACHE_HOME", linkToPrivate, [] { return PrivateTempFolder(); },
         linkToPrivate + "/velmora/tmp/"},
        {"cache home others may write", "XDG_CACHE_HOME", looseDir, [] { return PrivateTempFolder(); }, QString()},
        {"relative cache home", "XDG_CACHE_HOME", QStringLiteral("cache"), [] { return PrivateTempFolder(); },
         home + "/.cache/velmora/tmp/"},
        {"state home", "XDG_STATE_HOME", privateDir + "/state", [] { return UserStateFolder("Inkora"); },
         privateDir + "/state/Inkora"},
        {"state home others may write", "XDG_STATE_HOME", looseDir, [] { return UserStateFolder("Inkora"); },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets only its own variable, clears the cached folders, and unsets the variable
        // afterwards, so no case sees another case's setting.
        qputenv(c.variable, QFile::encodeName(c.value));
        Forget();
        EXPECT_EQ(c.lookup(), c.expected);
        qunsetenv(c.variable);
    }
}

// The folders a lookup would use are planted as symlinks to another folder. Every lookup returns
// empty, and so does a state name containing "..". The final check shows that nothing was created
// through the links.
TEST_F(UserFolders, AFolderPlantedInTheHomeIsRefused)
{
    const QString elsewhere = testsupport::scratchDir();
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.cache")));
    ASSERT_TRUE(QFile::link(elsewhere, home + QStringLiteral("/.cache/velmora")));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.local/state")));
    ASSERT_TRUE(QFile::link(elsewhere, home + QStringLiteral("/.local/state/Inkora")));
    EXPECT_EQ(PrivateTempFolder(), QString());
    EXPECT_EQ(RuntimeFolder(), QString());
    EXPECT_EQ(UserStateFolder(QStringLiteral("Inkora")), QString());
    EXPECT_EQ(UserStateFolder(QStringLiteral("../x")), QString());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// The tree holds nested files and a symlink to a folder outside it. Removal must delete the link
// but keep the outside file. Removing a path that is already gone, or an empty path, still counts
// as success.
TEST(Folders, RemoveFolderTreeStaysInsideTheFolder)
{
    const QString dir = testsupport::scratchDir();
    const QString outside = testsupport::scratchDir();
    touch(outside + QStringLiteral("/keep.txt"));
    const QString tree = dir + QStringLiteral("/load");
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/1/deep")));
    touch(tree + QStringLiteral("/1/deep/a.txt"));
    touch(tree + QStringLiteral("/b.txt"));
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/link")));
    EXPECT_TRUE(RemoveFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(RemoveFolderTree(tree));   // already gone
    EXPECT_TRUE(RemoveFolderTree(QString()));
}

// The id of a process that has just ended and been reaped.
pid_t EndedProcessId()
{
    // The child uses _exit so that its copy of the test process runs no exit handlers. waitpid
    // reaps it, so the returned id belongs to no live process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(Folders, FoldersOfEndedProcessesAreRemovedOthersStay)
{
    const QString dir = testsupport::scratchDir();
    const QString outside = testsupport::scratchDir();
    touch(outside + QStringLiteral("/keep.txt"));
    const QString dead = QString::number(EndedProcessId());
    const QString self = QString::number(::getpid());
    const QString parent = QString::number(::getppid());
    enum Kind { Folder, File, Link };
    const struct {
        const char* what;
        QString name;
        Kind kind;
        bool removed;
    } cases[] = {
        {"an ended process's folder", "load-" + dead + "-aB3xYz", Folder, true},
        {"a live process's folder", "load-" + parent + "-aB3xYz", Folder, false},
        {"this process's folder", "load-" + self + "-q1w2e3", Folder, false},
        {"a symlink named like an ended process's folder", "load-" + dead + "-link00", Link, false},
        {"a file named like one", "load-" + dead + "-file00", File, false},
        {"a name without a process", "load-Xy12ab", Folder, false},
        {"a name whose process is not a number", "load-12a-Xy12ab", Folder, false},
        {"process 0", "load-0-Xy12ab", Folder, false},
        {"another prefix", "keep-" + dead + "-Xy12ab", Folder, false},
        {"the prefix in another case", "LOAD-" + dead + "-Xy12ab", Folder, false},
    };
    for (const auto& c : cases) {
        const QString path = dir + '/' + c.name;
        if (c.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/deep")));
            touch(path + QStringLiteral("/deep/a.txt"));
            ASSERT_TRUE(QFile::link(outside, path + QStringLiteral("/out")));
        } else if (c.kind == File) {
            touch(path);
        } else {
            ASSERT_TRUE(QFile::link(outside, path));
        }
    }
    // The return value counts the folders removed: one here.
    EXPECT_EQ(RemoveFoldersOfEndedProcesses(dir, QStringLiteral("load-")), 1);
    // exists() follows a symlink, so isSymLink is also checked to count a link as present whatever
    // its target.
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(dir + '/' + c.name).exists() || QFileInfo(dir + '/' + c.name).isSymLink(), !c.removed)
            << c.what;
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    // A folder that does not exist gives a count of 0 instead of an error.
    EXPECT_EQ(RemoveFoldersOfEndedProcesses(dir + QStringLiteral("/none"), QStringLiteral("load-")), 0);
    // The own process id is placed after the prefix with a trailing dash, matching the names that
    // RemoveFoldersOfEndedProcesses parses.
    EXPECT_TRUE(ProcessFolderPrefix(QStringLiteral("load-")) == "load-" + self + "-");
}

TEST(Folders, SortedEntriesIgnoreCase)
{
    const QString dir = testsupport::scratchDir();
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "a2.txt", "skip.png"})
        touch(dir + '/' + QLatin1String(name));
    QDir().mkpath(dir + QStringLiteral("/Sub.txt"));
    // Sorting ignores case, giving A.txt, a2.txt, b.txt, then c.TXT, and "*.txt" matches c.TXT as
    // well. The Sub.txt folder is left out under QDir::Files. Under Dirs with no filter, only
    // Sub.txt is returned, without "." or "..".
    EXPECT_EQ(SortedEntries(dir, {"*.txt"}, QDir::Files), (QStringList{"A.txt", "a2.txt", "b.txt", "c.TXT"}));
    EXPECT_EQ(SortedEntries(dir, {}, QDir::Dirs), (QStringList{"Sub.txt"}));
    EXPECT_TRUE(SortedEntries(dir + QStringLiteral("/none"), {}, QDir::Files).isEmpty());
}

TEST(Folders, PathHelpers)
{
    // Exactly one slash joins the two parts, whichever side already has one. An empty folder gives
    // the name alone, and "/" with "x" gives "/x".
    struct Join { const char* folder; const char* name; const char* joined; } joins[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"", "b", "b"}, {"/", "x", "/x"},
    };
    for (const auto& j : joins)
        EXPECT_EQ(JoinPath(j.folder, j.name), QString::fromLatin1(j.joined));

    // The name is what follows the last slash or backslash, whichever the stored path uses. A
    // trailing separator gives an empty name, and "..\\..\\evil" keeps no directory parts.
    struct Plain { const char* stored; const char* name; } plains[] = {
        {"C:\\dir\\f.png", "f.png"}, {"/a/b/c.txt", "c.txt"}, {"a\\b/c", "c"}, {"name", "name"},
        {"dir/", ""}, {"", ""}, {"..\\..\\evil", "evil"},
    };
    for (const auto& p : plains)
        EXPECT_EQ(PlainFileName(p.stored), QString::fromLatin1(p.name));
}
