// Saves that keep what the file had: its owner, group, mode, links, extended attributes and
// ACL, in folders of every kind, as ordinary users; names of any length; left-over temporary
// files; a nearly full disk; and sets of files saved all or nothing.
#include "WholeFile.h"
#include "fullfs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using testsupport::ReadWhole;
using testsupport::Summary;
using testsupport::WritePlain;

// Made-up users: A and B share the group G; neither has a login.
constexpr uid_t kUserA = 41001;
constexpr uid_t kUserB = 41002;
constexpr gid_t kGroupA = 41001;
constexpr gid_t kGroupG = 41100;

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat StatOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(Encoded(path).constData(), &st), 0) << path.toStdString();
    return st;
}

bool Made(const QString& path, mode_t mode, uid_t uid, gid_t gid, const QByteArray& bytes = {})
{
    if (!bytes.isNull() && !WritePlain(path, bytes))
        return false;
    if (bytes.isNull() && !QDir().mkpath(path))
        return false;
    return ::chown(Encoded(path).constData(), uid, gid) == 0 && ::chmod(Encoded(path).constData(), mode) == 0;
}

// What a save answered: 0 when saved, else the system's reason (255 for none).
int SaveAnswer(const QString& path, const QByteArray& bytes)
{
    if (WriteFileWhole(path, bytes))
        return 0;
    return LastWholeFileError() == 0 ? 255 : LastWholeFileError();
}

QStringList FolderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A scratch folder ordinary users can reach.
QString OpenScratch()
{
    const QString dir = testsupport::scratchDir();
    ::chmod(Encoded(dir).constData(), 0755);
    return dir;
}

const QByteArray kLessonBefore = QByteArray("the lesson as it was\n").repeated(200);
const QByteArray kLessonNow = QByteArray("the lesson as it is now\n").repeated(300);

struct SaveWay {
    const char* name;
    bool unnamed;
};
const SaveWay kSaveWays[] = {{"unnamed until whole", true}, {"named beside the target", false}};

class WholeFileSave : public testing::TestWithParam<SaveWay> {
protected:
    void SetUp() override { SetWholeFileUnnamedForTests(GetParam().unnamed); }
    void TearDown() override { SetWholeFileUnnamedForTests(true); }
};

} // namespace

// Saves by ordinary users in the folders a school shares, each keeping the file's owner,
// group, mode and contents, and leaving nothing beside it.
TEST_P(WholeFileSave, OrdinaryUsersKeepWhatTheFileHad)
{
    if (!testsupport::CanRunAsOtherUsers())
        GTEST_SKIP() << "dropping to other users needs root";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t fileMode;
        uid_t fileOwner;
        gid_t fileGroup;
        uid_t saver;
        int answer;   // 0: saved
    } cases[] = {
        {"a colleague's lesson in a group folder", 0775, 0, kGroupG, 0664, kUserB, kGroupG, kUserA, 0},
        {"one's own lesson of the group in a group folder", 0775, 0, kGroupG, 0664, kUserA, kGroupG, kUserA, 0},
        {"a setgid group folder", 02775, 0, kGroupG, 0664, kUserB, kGroupG, kUserA, 0},
        {"a writable lesson in a folder closed to new files", 0555, 0, 0, 0666, kUserB, kUserB, kUserA, 0},
        {"another user's lesson in a sticky shared folder", 01777, 0, 0, 0666, kUserB, kUserB, kUserA, 0},
        {"one's own lesson in a sticky shared folder", 01777, 0, 0, 0640, kUserA, kGroupA, kUserA, 0},
        {"a lesson the user may only read", 0777, 0, 0, 0644, kUserB, kUserB, kUserA, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = OpenScratch() + "/shared";
        const QString lesson = folder + "/lesson.inkd";
        ASSERT_TRUE(Made(folder, 0755, 0, 0));
        ASSERT_TRUE(Made(lesson, c.fileMode, c.fileOwner, c.fileGroup, kLessonBefore));
        ASSERT_TRUE(Made(folder, c.folderMode, c.folderOwner, c.folderGroup));
        const struct stat before = StatOf(lesson);
        const auto answer = testsupport::RunAsUser(c.saver, kGroupA, {kGroupA, kGroupG}, 022,
                                                   [&] { return SaveAnswer(lesson, kLessonNow); });
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.answer);
        const struct stat after = StatOf(lesson);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_nlink, 1u);
        EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(c.answer == 0 ? kLessonNow : kLessonBefore));
        EXPECT_EQ(FolderEntries(folder), QStringList{"lesson.inkd"});
    }
}

// In a folder closed to new files a new file cannot be made, and the save says why.
TEST_P(WholeFileSave, ANewFileInAClosedFolderIsRefusedWithTheReason)
{
    if (!testsupport::CanRunAsOtherUsers())
        GTEST_SKIP() << "dropping to other users needs root";
    const QString folder = OpenScratch() + "/closed";
    ASSERT_TRUE(Made(folder, 0555, 0, 0));
    const auto answer = testsupport::RunAsUser(kUserA, kGroupA, {}, 022,
                                               [&] { return SaveAnswer(folder + "/new.inkd", kLessonNow); });
    EXPECT_EQ(answer, std::optional<int>(EACCES));
    EXPECT_EQ(FolderEntries(folder), QStringList{});
}

// A file with two links keeps both: each shows the new contents.
TEST_P(WholeFileSave, HardLinksStayLinks)
{
    const QString dir = testsupport::scratchDir();
    const QString lesson = dir + "/lesson.inkd";
    const QString other = dir + "/copy.inkd";
    ASSERT_TRUE(WritePlain(lesson, kLessonBefore));
    ASSERT_EQ(::link(Encoded(lesson).constData(), Encoded(other).constData()), 0);
    EXPECT_EQ(SaveAnswer(lesson, kLessonNow), 0);
    EXPECT_EQ(StatOf(lesson).st_nlink, 2u);
    EXPECT_EQ(StatOf(lesson).st_ino, StatOf(other).st_ino);
    EXPECT_EQ(Summary(ReadWhole(other)), Summary(kLessonNow));
    EXPECT_EQ(FolderEntries(dir), (QStringList{"copy.inkd", "lesson.inkd"}));
}

// Names up to the system's 255 bytes are saved and replaced, Chinese ones too; past it the
// save says the name is too long.
TEST_P(WholeFileSave, NamesOfAnyAllowedLength)
{
    const QString dir = testsupport::scratchDir();
    const QString chinese = QString(83, QChar(0x8bfe)) + ".inkd";   // 249 + 5 bytes
    for (const QString& name : {QString(250, 'a'), QString(255, 'b'), QString(246, 'c') + ".inkd", chinese}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(Encoded(name).size(), 255);
        const QString path = dir + "/" + name;
        EXPECT_EQ(SaveAnswer(path, kLessonBefore), 0);
        EXPECT_EQ(SaveAnswer(path, kLessonNow), 0);
        EXPECT_EQ(Summary(ReadWhole(path)), Summary(kLessonNow));
        EXPECT_EQ(FolderEntries(dir), QStringList{name});
        QFile::remove(path);
    }
    EXPECT_EQ(SaveAnswer(dir + "/" + QString(256, 'd'), kLessonNow), ENAMETOOLONG);
    EXPECT_EQ(FolderEntries(dir), QStringList{});
}

// A temporary file left by a save that was killed goes with the next save beside it; one a
// save still writes (locked), and files of other names, stay.
TEST_P(WholeFileSave, LeftOverTemporaryFilesGoWithTheNextSave)
{
    const QString dir = testsupport::scratchDir();
    const QStringList left = {".velmora-save-4u4smi0abc", ".velmora-save-eotsgl9xyz"};
    const QStringList kept = {".velmora-save-short", "kill.inkd.4u4SmI", "lesson.inkd"};
    for (const QString& name : left + kept)
        ASSERT_TRUE(WritePlain(dir + "/" + name, "partial"));
    for (const QString& name : left)
        EXPECT_TRUE(IsWholeFileTemporaryName(name));
    // Another program's save, still writing.
    const QString busy = ".velmora-save-stillbusy0";
    ASSERT_TRUE(WritePlain(dir + "/" + busy, "being written"));
    const int fd = ::open(Encoded(dir + "/" + busy).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(SaveAnswer(dir + "/lesson.inkd", kLessonNow), 0);
    ::close(fd);
    QStringList expected = kept;
    expected << busy;
    expected.sort();
    EXPECT_EQ(FolderEntries(dir), expected);
    EXPECT_EQ(Summary(ReadWhole(dir + "/lesson.inkd")), Summary(kLessonNow));
}

// A program killed in the middle of a save where files have names from the start (FAT):
// its part-written file stays until the next save into the folder, which removes it.
TEST(WholeFileKilled, APartWrittenFileOfAKilledSaveGoesWithTheNextSave)
{
    const QString dir = testsupport::scratchDir();
    const QString lesson = dir + "/kill.inkd";
    ASSERT_TRUE(WritePlain(lesson, kLessonBefore));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetWholeFileUnnamedForTests(false);
        WriteFileWhole(lesson, [](QIODevice& out) {
            out.write(QByteArray(256 * 1024, 'k'));
            ::kill(::getpid(), SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    QStringList left = FolderEntries(dir);
    left.removeAll("kill.inkd");
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(IsWholeFileTemporaryName(left.first())) << left.first().toStdString();
    EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(kLessonBefore));
    EXPECT_EQ(SaveAnswer(dir + "/other.inkd", kLessonNow), 0);
    EXPECT_EQ(FolderEntries(dir), (QStringList{"kill.inkd", "other.inkd"}));
}

namespace {

using testsupport::SmallFileSystem;

// Runs check on a small disk of each kind that mounts here.
void OnSmallDisks(int kilobytes, const std::function<void(SmallFileSystem&)>& check)
{
    for (auto kind : SmallFileSystem::kKinds) {
        SCOPED_TRACE(SmallFileSystem::NameOf(kind));
        SmallFileSystem small(kilobytes, kind);
        if (!small.Mounted()) {
            std::cout << "skipped: " << small.WhyNot() << std::endl;
            continue;
        }
        check(small);
    }
}

// The disk of path: its block, and the blocks free.
qint64 DiskBlock(const QString& path)
{
    struct statvfs disk {};
    return ::statvfs(Encoded(path).constData(), &disk) == 0 ? qint64(disk.f_frsize) : -1;
}

qint64 FreeBlocks(const QString& path)
{
    struct statvfs disk {};
    return ::statvfs(Encoded(path).constData(), &disk) == 0 ? qint64(disk.f_bfree) : -1;
}

// A file whose times, length and blocks are as before, but for mapBlocks blocks of the disk
// that the file system may keep to map the file. Checked before the file is read, which
// moves the time it was read.
void ExpectUntouched(const QString& path, const struct stat& before, qint64 mapBlocks = 0)
{
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_size, before.st_size);
    if (mapBlocks == 0)
        EXPECT_EQ(after.st_blocks, before.st_blocks) << "the room reserved was kept";
    else
        EXPECT_LE(after.st_blocks * 512, before.st_blocks * 512 + mapBlocks * DiskBlock(path))
            << "the room reserved was kept";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the time it was changed moved";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
}

// A save of the lesson beside the filler of a small disk answers as expected: saved, or
// refused with every old byte, its times, the blocks it held and the disk's room (but for
// mapBlocks the file system may keep to map the file), and nothing left beside it.
void ExpectSaveAnswered(const QString& lesson, const QByteArray& bytes, int answer, qint64 mapBlocks = 0)
{
    const QByteArray before = ReadWhole(lesson);
    testsupport::AgedStamp(lesson);
    const struct stat beforeStat = StatOf(lesson);
    const qint64 freeBefore = FreeBlocks(lesson);
    EXPECT_EQ(SaveAnswer(lesson, bytes), answer);
    if (answer != 0) {
        ExpectUntouched(lesson, beforeStat, mapBlocks);
        EXPECT_GE(FreeBlocks(lesson), freeBefore - mapBlocks) << "the disk's room was not given back";
    }
    EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(answer == 0 ? bytes : before));
    EXPECT_EQ(FolderEntries(QFileInfo(lesson).path()), (QStringList{".filler", QFileInfo(lesson).fileName()}));
}

// A colleague's lesson: user B's, which user A may write.
bool MadeColleaguesLesson(const QString& path, const QByteArray& bytes)
{
    ::chmod(Encoded(QFileInfo(QFileInfo(path).absolutePath()).absolutePath()).constData(), 0755);
    return Made(path, 0666, kUserB, kGroupG, bytes);
}

// Saves the files as one set as user A: 0 when saved, else the set's reason (255 for none).
std::optional<int> SaveSetAsColleague(const std::vector<std::pair<QString, QByteArray>>& files)
{
    return testsupport::RunAsUser(kUserA, kGroupA, {kGroupA, kGroupG}, 022, [&] {
        WholeFileSet set;
        bool all = true;
        for (const auto& [path, bytes] : files)
            all = all && set.Write(path, bytes);
        if (all && set.Replace())
            return 0;
        return set.Error() == 0 ? 255 : set.Error();
    });
}

} // namespace

void NearlyFullDisk(testsupport::SmallFileSystem::Kind kind);

// On a nearly full disk a small lesson replaces a large one, and a larger one too where the
// room the old one leaves is enough; where it is not, the old one stays byte for byte, with
// its times and the room it held, and the save says the disk is full: saved alone, in a set
// that fails after its room was reserved, or as a colleague's lesson, whose times the saver
// could not set back.
TEST_P(WholeFileSave, ANearlyFullDiskTakesWhatFitsInPlace)
{
    for (auto kind : testsupport::SmallFileSystem::kKinds) {
        SCOPED_TRACE(testsupport::SmallFileSystem::NameOf(kind));
        NearlyFullDisk(kind);
    }
}

void NearlyFullDisk(testsupport::SmallFileSystem::Kind kind)
{
    testsupport::SmallFileSystem small(kind == testsupport::SmallFileSystem::Kind::Tmpfs ? 512 : 1024, kind);
    if (!small.Mounted()) {
        std::cout << "skipped: " << small.WhyNot() << std::endl;
        return;
    }
    const QByteArray large(300 * 1024, 'L');
    const QString lesson = small.Path() + "/lesson.inkd";
    ASSERT_TRUE(WritePlain(lesson, large));
    ASSERT_TRUE(small.Fill(40 * 1024));
    struct Case {
        const char* name;
        QByteArray bytes;
        int answer;
    } cases[] = {
        {"a small lesson over a large one", QByteArray(20 * 1024, 's'), 0},
        {"a larger one within the room left", QByteArray(330 * 1024, 'm'), 0},
        {"one larger than the room", QByteArray(600 * 1024, 'x'), ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSaveAnswered(lesson, c.bytes, c.answer);
    }

    const QByteArray before = ReadWhole(lesson);
    {
        SCOPED_TRACE("a set refused after the lesson's room was reserved");
        testsupport::AgedStamp(lesson);
        const struct stat beforeStat = StatOf(lesson);
        {
            WholeFileSet set;
            EXPECT_TRUE(set.Write(lesson, QByteArray(334 * 1024, 'n')));
            EXPECT_FALSE(set.Write(small.Path() + "/page.png", QByteArray(600 * 1024, 'p')));
            EXPECT_EQ(set.Error(), ENOSPC);
        }
        ExpectUntouched(lesson, beforeStat);
        EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(before));
        EXPECT_EQ(FolderEntries(small.Path()), (QStringList{".filler", "lesson.inkd"}));
    }
    if (!testsupport::CanRunAsOtherUsers())
        return;
    SCOPED_TRACE("a colleague's lesson");
    ::chmod(Encoded(QFileInfo(small.Path()).absolutePath()).constData(), 0755);
    ASSERT_EQ(::chown(Encoded(lesson).constData(), kUserB, kGroupG), 0);
    ASSERT_EQ(::chmod(Encoded(lesson).constData(), 0666), 0);
    testsupport::AgedStamp(lesson);
    const struct stat beforeStat = StatOf(lesson);
    const auto answer = testsupport::RunAsUser(kUserA, kGroupA, {kGroupA, kGroupG}, 022,
                                               [&] { return SaveAnswer(lesson, QByteArray(600 * 1024, 'x')); });
    EXPECT_EQ(answer, std::optional<int>(ENOSPC));
    ExpectUntouched(lesson, beforeStat);
    EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(before));
}

// A lesson with holes, as a copy that keeps them makes, on a nearly full disk: a save whose
// bytes would fill more than the room left is refused with every old byte, the old times and
// the blocks held; one that fits fills the holes.
TEST_P(WholeFileSave, ARefusedSaveOverALessonWithHolesKeepsEveryOldByte)
{
    OnSmallDisks(1024, [](SmallFileSystem& small) {
        const QString lesson = small.Path() + "/lesson.inkd";
        const qint64 hole = 448 * 1024;
        struct Case {
            const char* name;
            qint64 leave;
            QByteArray bytes;
            int answer;
            qint64 mapBlocks = 0;
        } cases[] = {
            {"as long as the old one, its holes more than the room", 100 * 1024, QByteArray(576 * 1024, 'x'), ENOSPC},
            {"longer, the room enough for the growth and not the holes", 100 * 1024, QByteArray(600 * 1024, 'y'),
             ENOSPC},
            {"its holes within the room, not the whole lesson", 520 * 1024, QByteArray(576 * 1024, 'z'), 0},
            // ext4 tells root of blocks it keeps for itself: the reservation is refused
            // midway, and the file system may keep a block that maps the file.
            {"its holes within the room told, not the room given", 440 * 1024, QByteArray(576 * 1024, 'w'),
             ENOSPC, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QFile::remove(lesson);
            QFile::remove(small.Path() + "/.filler");
            {
                QFile file(lesson);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(QByteArray(64 * 1024, 'A')), 64 * 1024);
                ASSERT_TRUE(file.seek(64 * 1024 + hole));
                ASSERT_EQ(file.write(QByteArray(64 * 1024, 'B')), 64 * 1024);
            }
            ASSERT_LT(StatOf(lesson).st_blocks * 512, 200 * 1024) << "the lesson has no holes";
            ASSERT_TRUE(small.Fill(c.leave));
            ExpectSaveAnswered(lesson, c.bytes, c.answer, c.mapBlocks);
        }
    });
}

// Colleagues' lessons, whose times the saver could not set back, saved as one set where
// each would fit alone but not both: refused before either is touched.
TEST_P(WholeFileSave, AColleaguesSetIsJudgedWholeBeforeAnyFileIsTouched)
{
    if (!testsupport::CanRunAsOtherUsers())
        GTEST_SKIP() << "dropping to other users needs root";
    OnSmallDisks(1024, [](SmallFileSystem& small) {
        const QString names[] = {small.Path() + "/lesson.inkd", small.Path() + "/lesson.inkd.notes"};
        const QByteArray old(100 * 1024, 'o');
        for (const QString& name : names)
            ASSERT_TRUE(MadeColleaguesLesson(name, old));
        ASSERT_TRUE(small.Fill(200 * 1024));
        struct stat before[2];
        for (int i = 0; i < 2; ++i) {
            testsupport::AgedStamp(names[i]);
            before[i] = StatOf(names[i]);
        }
        const QByteArray grown(220 * 1024, 'g');
        EXPECT_EQ(SaveSetAsColleague({{names[0], grown}, {names[1], grown}}), std::optional<int>(ENOSPC));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            ExpectUntouched(names[i], before[i]);
            EXPECT_EQ(Summary(ReadWhole(names[i])), Summary(old));
        }

        const QByteArray within(140 * 1024, 'w');
        EXPECT_EQ(SaveSetAsColleague({{names[0], within}, {names[1], within}}), std::optional<int>(0));
        for (const QString& name : names)
            EXPECT_EQ(Summary(ReadWhole(name)), Summary(within));
    });
}

// A colleague's lesson grown to just past the room left, counted in whole blocks and with
// the blocks the file system keeps for itself: refused untouched. One well within is saved.
TEST_P(WholeFileSave, AColleaguesLessonAtTheEdgeOfTheRoomIsRefusedUntouched)
{
    if (!testsupport::CanRunAsOtherUsers())
        GTEST_SKIP() << "dropping to other users needs root";
    OnSmallDisks(1024, [](SmallFileSystem& small) {
        const QString lesson = small.Path() + "/lesson.inkd";
        const QByteArray old(300 * 1024, 'L');
        ASSERT_TRUE(MadeColleaguesLesson(lesson, old));
        ASSERT_TRUE(small.Fill(40 * 1024));
        struct statvfs disk {};
        ASSERT_EQ(::statvfs(Encoded(small.Path()).constData(), &disk), 0);
        const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        const qint64 held = qint64(StatOf(lesson).st_blocks) * 512;
        struct Case {
            const char* name;
            qint64 length;
            int answer;
        } cases[] = {
            {"a byte more than the blocks free", held + free + 1, ENOSPC},
            {"the blocks free, none left for the file system's own", held + free, ENOSPC},
            {"well within the room", old.size() + free / 2, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            testsupport::AgedStamp(lesson);
            const struct stat before = StatOf(lesson);
            const QByteArray bytes(c.length, 'n');
            EXPECT_EQ(SaveSetAsColleague({{lesson, bytes}}), std::optional<int>(c.answer));
            if (c.answer != 0)
                ExpectUntouched(lesson, before);
            EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(c.answer == 0 ? bytes : old));
        }
    });
}

// A set of files: every file written before any replaces its target; a failure leaves none
// of the new files and every old one, whatever failed.
TEST_P(WholeFileSave, ASetOfFilesIsSavedWholeOrNotAtAll)
{
    testsupport::SmallFileSystem small(256);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString dir = small.Path();
    const QByteArray page(40 * 1024, 'p');
    // Old pictures of pages 1 and 3 only.
    ASSERT_TRUE(WritePlain(dir + "/exp_1.tif", "old page 1"));
    ASSERT_TRUE(WritePlain(dir + "/exp_3.tif", "old page 3"));
    ASSERT_TRUE(small.Fill(100 * 1024));   // room for about two pages
    auto names = [&](int i) { return dir + QString("/exp_%1.tif").arg(i); };
    {
        WholeFileSet set;
        bool all = true;
        for (int i = 0; i < 4 && all; ++i)
            all = set.Write(names(i), page);
        EXPECT_FALSE(all);
        EXPECT_EQ(set.Error(), ENOSPC);
        EXPECT_FALSE(set.Replace());
        EXPECT_EQ(LastWholeFileError(), ENOSPC);
    }
    EXPECT_EQ(FolderEntries(dir), (QStringList{".filler", "exp_1.tif", "exp_3.tif"}));
    EXPECT_EQ(ReadWhole(names(1)), "old page 1");
    EXPECT_EQ(ReadWhole(names(3)), "old page 3");

    // Files written through their own paths gather into the set; dropped unreplaced, the
    // set leaves the old files.
    {
        WholeFileSet set;
        {
            WholeFileSet::Gathering gathering(set);
            EXPECT_TRUE(WriteFileWhole(names(1), QByteArray("new page 1")));
            EXPECT_EQ(ReadWhole(names(1)), "old page 1");
        }
        EXPECT_TRUE(WriteFileWhole(names(3), QByteArray("new page 3")));   // not in the set
    }
    EXPECT_EQ(ReadWhole(names(1)), "old page 1");
    EXPECT_EQ(ReadWhole(names(3)), "new page 3");

    // With room, all of them.
    WholeFileSet set;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(set.Write(names(i), QByteArray("new page ") + QByteArray::number(i)));
    EXPECT_TRUE(set.Replace());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadWhole(names(i)), QByteArray("new page ") + QByteArray::number(i));
    EXPECT_EQ(FolderEntries(dir), (QStringList{".filler", "exp_0.tif", "exp_1.tif", "exp_2.tif", "exp_3.tif"}));
}

// A set whose last replacement is refused brings back the files it already replaced.
TEST_P(WholeFileSave, ASetRefusedWhileReplacingBringsTheOldFilesBack)
{
    const QString dir = testsupport::scratchDir();
    auto name = [&](int i) { return dir + QString("/p%1.jpg").arg(i); };
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(WritePlain(name(i), "old " + QByteArray::number(i)));
    WholeFileSet set;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(set.Write(name(i), "new " + QByteArray::number(i)));
    // The last one's place is taken meanwhile by a folder, which no file replaces.
    ASSERT_TRUE(QDir().mkpath(name(2) + "/inside"));
    EXPECT_FALSE(set.Replace());
    EXPECT_NE(LastWholeFileError(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ReadWhole(name(i)), "old " + QByteArray::number(i));
    EXPECT_EQ(FolderEntries(dir), (QStringList{"p0.jpg", "p1.jpg"}));
    EXPECT_EQ(StatOf(name(0)).st_nlink, 1u);
}

namespace {

// An ACL as the kernel keeps it ("system.posix_acl_access", "system.posix_acl_default"): a
// version, then each entry's kind, permissions and user or group, little-endian.
enum AclKind : quint16 { kOwnerEntry = 0x01, kUserEntry = 0x02, kOwningGroupEntry = 0x04, kMaskEntry = 0x10, kOthersEntry = 0x20 };
struct AclEntry {
    AclKind kind;
    quint16 permissions;
    quint32 id = ~0u;
};

QByteArray Acl(std::initializer_list<AclEntry> entries)
{
    QByteArray bytes;
    auto add = [&bytes](auto value) {
        const auto little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
    };
    add(quint32(2));
    for (const AclEntry& entry : entries) {
        add(quint16(entry.kind));
        add(entry.permissions);
        add(entry.id);
    }
    return bytes;
}

// Lets B read and write a lesson of mode 644.
const QByteArray kBMayWrite = Acl({{kOwnerEntry, 6}, {kUserEntry, 6, kUserB}, {kOwningGroupEntry, 4}, {kMaskEntry, 6},
                                   {kOthersEntry, 4}});
// A folder's default: every new file in it lets B read and write.
const QByteArray kBMayWriteNewFiles = Acl({{kOwnerEntry, 7}, {kUserEntry, 6, kUserB}, {kOwningGroupEntry, 5},
                                           {kMaskEntry, 7}, {kOthersEntry, 5}});

using Attributes = std::map<std::string, QByteArray>;

Attributes AttributesOf(const QString& path)
{
    const QByteArray file = Encoded(path);
    QByteArray names(64 * 1024, '\0');
    const ssize_t size = ::llistxattr(file.constData(), names.data(), size_t(names.size()));
    EXPECT_GE(size, 0) << std::strerror(errno);
    Attributes attributes;
    for (const QByteArray& name : names.left(std::max<ssize_t>(size, 0)).split('\0')) {
        QByteArray value(64 * 1024, '\0');
        const ssize_t length = ::lgetxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        if (!name.isEmpty() && length >= 0)
            attributes[name.toStdString()] = value.left(length);
    }
    return attributes;
}

// What B gets opening the file to write: 0, or the system's reason.
int WhenBWrites(const QString& path)
{
    const auto answer = testsupport::RunAsUser(kUserB, kGroupG, {kGroupG}, 022, [&] {
        const int fd = ::open(Encoded(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    });
    return answer.value_or(255);
}

// Saves the lesson alone or in a set with a page beside it: 0 or the system's reason.
int SaveAloneOrInSet(const QString& lesson, bool inSet)
{
    if (!inSet)
        return SaveAnswer(lesson, kLessonNow);
    WholeFileSet set;
    if (set.Write(lesson, kLessonNow) && set.Write(QFileInfo(lesson).path() + "/page.png", "a page") && set.Replace())
        return 0;
    return set.Error() == 0 ? 255 : set.Error();
}

void AttributesKept(testsupport::SmallFileSystem::Kind kind);

} // namespace

// A save keeps every extended attribute of the lesson, its ACL among them: copied onto the
// new file where the saver may set them all, else written in place; a lesson without an
// ACL gets none from its folder's default. Saved alone and in a set, on tmpfs, ext2 and ext4.
TEST_P(WholeFileSave, ExtendedAttributesAndTheAclStay)
{
    if (!testsupport::CanRunAsOtherUsers())
        GTEST_SKIP() << "dropping to other users needs root";
    for (auto kind : testsupport::SmallFileSystem::kKinds) {
        SCOPED_TRACE(testsupport::SmallFileSystem::NameOf(kind));
        AttributesKept(kind);
    }
}

namespace {

void AttributesKept(testsupport::SmallFileSystem::Kind kind)
{
    testsupport::SmallFileSystem disk(4096, kind);
    if (!disk.Mounted()) {
        std::cout << "skipped: " << disk.WhyNot() << std::endl;
        return;
    }
    ::chmod(Encoded(QFileInfo(disk.Path()).absolutePath()).constData(), 0755);
    constexpr uid_t kRoot = 0;
    struct Case {
        const char* name;
        uid_t saver;
        std::vector<std::pair<const char*, QByteArray>> attributes;
        bool folderDefault;   // the folder gives new files an ACL letting B write
        bool replaced;        // through a new file, else in place
        int whenBWrites;
    } cases[] = {
        {"A's lesson with an ACL entry that lets B write it", kUserA, {{"system.posix_acl_access", kBMayWrite}}, false,
         true, 0},
        {"A's lesson with attributes of its own",
         kUserA,
         {{"user.velmora.class", "4b"}, {"user.velmora.empty", ""}},
         false,
         true,
         EACCES},
        {"A's lesson with a label only root may set",
         kUserA,
         {{"system.posix_acl_access", kBMayWrite}, {"security.velmora", "checked"}},
         false,
         false,
         0},
        {"root saving A's lesson with attributes of every kind",
         kRoot,
         {{"system.posix_acl_access", kBMayWrite},
          {"user.velmora.class", "4b"},
          {"trusted.velmora", "kept"},
          {"security.velmora", "checked"}},
         false,
         true,
         0},
        {"A's lesson without an ACL in a folder that gives new files one", kUserA, {}, true, true, EACCES},
    };
    for (bool inSet : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inSet ? ", in a set" : ", alone"));
            const QString folder = disk.Path() + "/class";
            const QString lesson = folder + "/lesson.inkd";
            ASSERT_TRUE(Made(folder, 0777, 0, 0));
            ASSERT_TRUE(Made(lesson, 0644, kUserA, kGroupA, kLessonBefore));
            for (const auto& [name, value] : c.attributes) {
                if (::lsetxattr(Encoded(lesson).constData(), name, value.constData(), size_t(value.size()), 0) != 0) {
                    std::cout << "skipped on this file system: " << name << ": " << std::strerror(errno) << std::endl;
                    QDir(folder).removeRecursively();
                    return;
                }
            }
            if (c.folderDefault)
                ASSERT_EQ(::lsetxattr(Encoded(folder).constData(), "system.posix_acl_default", kBMayWriteNewFiles.constData(),
                                      size_t(kBMayWriteNewFiles.size()), 0),
                          0);
            const Attributes attributes = AttributesOf(lesson);
            ASSERT_EQ(attributes.size(), c.attributes.size());
            const struct stat before = StatOf(lesson);
            const auto answer =
                c.saver == kRoot
                    ? std::optional<int>(SaveAloneOrInSet(lesson, inSet))
                    : testsupport::RunAsUser(c.saver, kGroupA, {kGroupA}, 022, [&] { return SaveAloneOrInSet(lesson, inSet); });
            EXPECT_EQ(answer, std::optional<int>(0));
            EXPECT_EQ(AttributesOf(lesson), attributes);
            const struct stat after = StatOf(lesson);
            EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(Summary(ReadWhole(lesson)), Summary(kLessonNow));
            EXPECT_EQ(WhenBWrites(lesson), c.whenBWrites);
            EXPECT_EQ(FolderEntries(folder), inSet ? (QStringList{"lesson.inkd", "page.png"}) : QStringList{"lesson.inkd"});
            QDir(folder).removeRecursively();
        }
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, WholeFileSave, testing::ValuesIn(kSaveWays),
                         [](const testing::TestParamInfo<SaveWay>& info) {
                             return info.param.unnamed ? std::string("Unnamed") : std::string("Named");
                         });
