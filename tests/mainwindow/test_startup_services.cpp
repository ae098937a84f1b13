// Command line, document type, server registration and window timers.

#include "Folders.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "StartupServices.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each row gives the arguments and what ParseCommandLine must make of them: the kind, the pen
// colour for colour words and the path. The rows show that a document outranks a colour word, the
// first document wins, surrounding quotes are dropped, and an upper-case .INKD ending is not a
// document.
TEST(CommandLine, TableOfArguments)
{
    struct Case {
        const char* name;
        QStringList arguments;
        CommandLineRequest::Kind kind;
        uint32_t pen;
        QString path;
    };
    const Case cases[] = {
        {"nothing", {}, CommandLineRequest::None, 0, ""},
        {"red", {"PenRed"}, CommandLineRequest::PenColour, 0xFFFF0000u, ""},
        {"black", {"PenBlack"}, CommandLineRequest::PenColour, 0xFF000000u, ""},
        {"blue", {"PenBlue"}, CommandLineRequest::PenColour, 0xFF0000FFu, ""},
        {"colour words are case-sensitive", {"penblue"}, CommandLineRequest::None, 0, ""},
        {"plain path", {"/home/u/a.inkd"}, CommandLineRequest::Document, 0, "/home/u/a.inkd"},
        {"relative name", {"a.inkd"}, CommandLineRequest::Document, 0, "a.inkd"},
        {"path with blanks", {"/home/u/my lesson.inkd"}, CommandLineRequest::Document, 0, "/home/u/my lesson.inkd"},
        {"quoted path", {"\"/home/u/a.inkd\""}, CommandLineRequest::Document, 0, "/home/u/a.inkd"},
        {"document option", {"--document", "/a b/c.inkd"}, CommandLineRequest::Document, 0, "/a b/c.inkd"},
        {"document option without a path", {"--document"}, CommandLineRequest::None, 0, ""},
        {"first document wins", {"x", "/a.inkd", "/b.inkd"}, CommandLineRequest::Document, 0, "/a.inkd"},
        {"colour word beside a document", {"PenRed", "/a.inkd"}, CommandLineRequest::Document, 0, "/a.inkd"},
        {"other extension case", {"/home/u/a.INKD"}, CommandLineRequest::None, 0, ""},
        {"other file", {"/home/u/a.txt"}, CommandLineRequest::None, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineRequest r = ParseCommandLine(c.arguments);
        EXPECT_EQ(r.kind, c.kind);
        // The pen is checked only for colour requests; other kinds leave it unchecked.
        if (c.kind == CommandLineRequest::PenColour) {
            EXPECT_EQ(r.pen.argb, c.pen);
        }
        EXPECT_EQ(r.path, c.path);
    }
}

TEST(DocumentType, WrittenOnlyWhenMissing)
{
    const QString home = testsupport::scratchDir();
    // The first call into an empty scratch home returns 2 and writes a MIME package for *.inkd and
    // a desktop entry whose Exec line quotes the program path and passes --document %f.
    EXPECT_EQ(RegisterDocumentType("/opt/app/Inkora", home), 2);
    QFile mime(home + "/mime/packages/inkora-inkd.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString mimeText = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(mimeText.contains("<glob pattern=\"*.inkd\"/>"));
    EXPECT_TRUE(mimeText.contains("<comment>Tessar Files</comment>"));
    QFile desktop(home + "/applications/inkora.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains("Exec=\"/opt/app/Inkora\" --document %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-inkd;"));
    // The user's own changes stay.
    desktop.close();
    // The entry is wholly replaced with the user's text; a second registration then returns 0 and
    // must leave those bytes unchanged.
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly | QIODevice::Truncate));
    desktop.write("[Desktop Entry]\nExec=mine\n");
    desktop.close();
    EXPECT_EQ(RegisterDocumentType("/opt/app/Inkora", home), 0);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_EQ(desktop.readAll(), "[Desktop Entry]\nExec=mine\n");
}

TEST(DocumentType, ALinkInPlaceOfAFileIsLeftAlone)
{
    const QString home = testsupport::scratchDir();
    QDir().mkpath(home + "/applications");
    const QString target = home + "/elsewhere.desktop";
    // The entry's path is a symbolic link to a file that does not exist; registration must not
    // write through it, so the target stays absent and the link stays a link.
    ASSERT_TRUE(QFile::link(target, home + "/applications/inkora.desktop"));
    RegisterDocumentType("/opt/app/Inkora", home);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(home + "/applications/inkora.desktop").isSymLink());
}

TEST(DocumentType, ExecLineQuotesOddPaths)
{
    // The program path goes in double quotes; in the second row $ and " are each preceded by two
    // backslashes, and % is doubled so the desktop entry does not take it as a field code.
    EXPECT_EQ(DesktopExecLine("/a b/Inkora"), "\"/a b/Inkora\" --document %f");
    EXPECT_EQ(DesktopExecLine("/a$b\"c/x%y"), "\"/a\\\\$b\\\\\"c/x%%y\" --document %f");
}

class ServerRegistration : public ::testing::Test {
protected:
    // SetUp points the runtime folder at a scratch folder and TearDown clears it again.
    void SetUp() override { SetRuntimeFolderForTests(testsupport::scratchDir()); }
    void TearDown() override { SetRuntimeFolderForTests(QString()); }
};

TEST_F(ServerRegistration, SendsRegisterWithTheHandle)
{
    std::vector<std::array<int32_t, 3>> got;
    MessageEndpoint server(QString::fromLatin1(kServerWindowTitle), [&](int32_t m, int32_t w, int32_t l, const QByteArray&) {
        got.push_back({m, w, l});
        return 1;
    });
    ASSERT_TRUE(server.listen());
    // With a listener under kServerWindowTitle, registration returns 1 and the listener gets one
    // message: WM_SERVER_REGISTER, 102 and the handle.
    EXPECT_EQ(RegisterWithServer(0x1234ABCDu), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], WM_SERVER_REGISTER);
    EXPECT_EQ(got[0][1], 102);
    EXPECT_EQ(uint32_t(got[0][2]), 0x1234ABCDu);
}

TEST_F(ServerRegistration, NoServerMeansNoRegistration)
{
    // With nothing listening, registration returns -1.
    EXPECT_EQ(RegisterWithServer(7), -1);
}

TEST(Timers, SetRestartsAndKillStops)
{
    std::vector<int> fired;
    TimerHost timers([&](int id) { fired.push_back(id); });
    // An id never set reports -1; setting it again replaces its interval (300000, then 60000), and
    // killing an unset id does nothing.
    EXPECT_EQ(timers.Interval(1), -1);
    timers.SetTimer(1, 300000);
    EXPECT_TRUE(timers.IsActive(1));
    EXPECT_EQ(timers.Interval(1), 300000);
    timers.SetTimer(1, 60000);
    EXPECT_EQ(timers.Interval(1), 60000);
    timers.KillTimer(1);
    EXPECT_FALSE(timers.IsActive(1));
    timers.KillTimer(4);   // never set: nothing happens
    // A zero interval must fire, passing id 0 to the callback within the two-second wait.
    timers.SetTimer(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!fired.empty(), 2000);
    EXPECT_EQ(fired.front(), 0);
}

} // namespace
