// Which links and files may reach the desktop's opener.
#include "ResFixture.h"
#include "SafeOpener.h"

// Only the five allowed targets reach the opener: three web addresses in any letter case, and
// notes.pdf given as a plain path and as a file URL; the explanation is empty exactly when opening
// is allowed.
TEST_F(ResTest, OnlyWebAddressesAndPlainExistingFilesAreOpened)
{
    Write(lib + "/notes.pdf", "%PDF-1.4\n");
    Write(lib + "/run.sh", "#!/bin/sh\necho hi\n");
    Write(lib + "/tool.desktop", "[Desktop Entry]\nExec=xterm\n");
    Write(lib + "/noext", "#!/usr/bin/env python3\n");
    Write(lib + "/prog.bin", "\x7F" "ELF\x02\x01\x01");
    // Makes prog.bin executable, so its rejection covers a binary that could run and not just a
    // data file.
    QFile(lib + "/prog.bin").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(lib + "/folder");
    const std::pair<QString, bool> cases[] = {
        {"https://example.org/page?q=1", true},
        {"http://example.org/", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {lib + "/notes.pdf", true},
        {QUrl::fromLocalFile(lib + "/notes.pdf").toString(), true},
        {lib + "/missing.pdf", false},
        {lib + "/run.sh", false},
        {lib + "/tool.desktop", false},
        {lib + "/noext", false},
        {lib + "/prog.bin", false},
        {lib + "/folder", false},
        {"file://otherhost/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"ftp://example.org/", false},
        {"http://", false},
        {"relative/path.pdf", false},
        {"", false},
        {"--help", false},
    };
    std::vector<QUrl> opened;
    // Stands in for the desktop opener, recording each URL instead of launching anything.
    SetDesktopOpenerForTests([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& [target, allowed] : cases) {
        QString why;
        EXPECT_EQ(OpenSafely(target, &why), allowed) << qPrintable(target) << " " << qPrintable(why);
        EXPECT_EQ(why.isEmpty(), allowed) << qPrintable(target);
    }
    // Resetting the hook keeps later tests from reaching this lambda, which refers to a local
    // vector.
    SetDesktopOpenerForTests({});
    ASSERT_EQ(opened.size(), 5u);
    // The plain path reaches the opener converted to a file URL, the same as the file URL case.
    EXPECT_EQ(opened[3], QUrl::fromLocalFile(lib + "/notes.pdf"));
}

TEST_F(ResTest, ProgramsStartOnlyWhenExecutable)
{
    std::vector<QString> started;
    SetProgramStarterForTests([&](const QString& p) {
        started.push_back(p);
        return true;
    });
    Write(lib + "/plain", "data");
    Write(lib + "/tool", "#!/bin/sh\n");
    // The shell script counts as runnable only through the owner execute bit; plain has none, and
    // missing does not exist.
    QFile(lib + "/tool").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QString why;
    // A refused start explains why through the optional out-parameter.
    EXPECT_FALSE(StartProgramDetached(lib + "/plain", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(StartProgramDetached(lib + "/missing"));
    EXPECT_TRUE(StartProgramDetached(lib + "/tool"));
    SetProgramStarterForTests({});
    // Only the executable file reaches the starter, with its path unchanged.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], lib + "/tool");
}
