// The user dialog headless, with a scripted message box and fixture profiles and keys.
#include "Folders.h"
#include "UserDlg.h"
#include "XmlWrapper.h"
#include "testsupport.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test gets a fresh scratch folder with a profile file holding two users and a key file. The
// dialog's message box is replaced by a hook that records each question and returns the scripted
// answer.
class UserDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folders are redirected before any file is written, so the dialog and every CUserConfig
        // in the tests read the fixture files.
        root = testsupport::scratchDir();
        QDir().mkpath(root + "/docs/Inkora");
        QDir().mkpath(root + "/prog/UI/Icon");
        SetDocumentsFolderForTests(root + "/docs");
        SetProgramFolderForTests(root + "/prog");
        // Each question is recorded as the buttons code followed by the text, for example "2
        // Delete Current User?". The hook returns whatever answer holds at that moment.
        CUserDlg::SetMessageHook([this](const QString& text, int buttons) {
            asked << QStringLiteral("%1 %2").arg(buttons).arg(text);
            return answer;
        });
        // Administer's default path is relative and Bob's is absolute. A Keys attribute lists ids,
        // each followed by an underscore, so "20_115_" means keys 20 and 115.
        WriteTextFile(root + "/docs/Inkora/UserConfig.xml",
                      "<UserConfig CurName=\"Administer\">"
                      "<User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_115_\"/>"
                      "<User Name=\"Bob\" DefPath=\"/srv/bob\" Keys=\"71_117_118_\"/></UserConfig>");
        // Six keys exist, and only 20 and 115 are marked shown, matching Administer's profile
        // keys.
        WriteKeys({20, 71, 115, 117, 118, 119}, {20, 115});
    }
    void TearDown() override
    {
        // The hook and folder overrides are set through static calls, so they are cleared here to
        // keep them out of later tests.
        CUserDlg::SetMessageHook({});
        SetDocumentsFolderForTests({});
        SetProgramFolderForTests({});
    }
    // Rewrites the whole key file. Every id gets a 32 by 32 key whose Show is 1 only when the id
    // is also in shown, so WriteKeys({1,2},{2}) gives key 1 Show="0" and key 2 Show="1".
    void WriteKeys(const std::vector<int>& ids, const std::vector<int>& shown)
    {
        QString body;
        for (int id : ids) {
            const bool on = std::find(shown.begin(), shown.end(), id) != shown.end();
            body += QStringLiteral("<Key Tip=\"k\" Id=\"%1\" X=\"0\" Y=\"0\" W=\"32\" H=\"32\" N=\"F%1.png\" D=\"\" "
                                   "S=\"\" G=\"\" Show=\"%2\"/>")
                        .arg(id)
                        .arg(on ? 1 : 0);
        }
        WriteTextFile(root + "/docs/Inkora/CustomToolBar.xml", "<C><B>" + body + "</B></C>");
    }
    std::unique_ptr<CUserDlg> Open()
    {
        // The callback stands in for the toolbar reload, and refreshes counts how often the dialog
        // calls it.
        auto dlg = std::make_unique<CUserDlg>(nullptr, [this] { ++refreshes; });
        dlg->show();
        return dlg;
    }
    static std::vector<int> Ids(const std::vector<std::unique_ptr<CVirButton>>& buttons)
    {
        std::vector<int> ids;
        for (const auto& b : buttons)
            ids.push_back(b->GetId());
        return ids;
    }
    static QPoint Centre(const CVirButton& b)
    {
        const RectLTRB r = b.GetRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // GetUserKeys reads the current profile, so the current user is switched to the one asked
    // about and restored afterwards. This leaves the stored selection unchanged.
    std::vector<int> ProfileKeys(const QString& user)
    {
        CUserConfig config;
        const QString current = config.GetCurrentUser();
        config.SetCurrentUser(user);
        std::vector<int> keys;
        config.GetUserKeys(keys);
        config.SetCurrentUser(current);
        return keys;
    }

    QString root;
    QStringList asked;
    // The value the hook returns. The delete tests treat 6 as yes and 7 as no.
    int answer = 6;
    int refreshes = 0;
};

TEST_F(UserDlgTest, OpensOnTheCurrentProfile)
{
    auto dlg = Open();
    EXPECT_EQ(dlg->UserList()->count(), 2);
    EXPECT_EQ(dlg->UserList()->currentText(), "Administer");
    // A relative default path is shown under the documents folder, so "Velmora" appears as root +
    // "/docs/Velmora".
    EXPECT_EQ(dlg->PathEdit()->text(), root + "/docs/Velmora");
    // The first area lists every key in file order, whatever its Show flag. The second lists only
    // the current profile's keys.
    EXPECT_EQ(Ids(dlg->FixedButtons()), std::vector<int>({20, 71, 115, 117, 118, 119}));
    EXPECT_EQ(Ids(dlg->CustomButtons()), std::vector<int>({20, 115}));
}

TEST_F(UserDlgTest, AddRefusesTakenAndBlankNamesAndAnEmptyPath)
{
    // Each case opens a new dialog, types a name and path, and clicks button 1062. An empty
    // message means the profile must be added and nothing asked.
    struct Case {
        const char* name;
        QString user;
        QString path;
        QString message;   // empty: added
    } cases[] = {
        {"taken", "Bob", "/x", "1 Please Input User Name"},
        {"empty name", "", "/x", "1 Please Input User Name"},
        {"blank name", "   ", "/x", "1 Please Input User Name"},
        {"empty path", "Eve", "", "1 Please Input Default File Path"},
        {"added", "Eve", "/srv/eve", ""},
    };
    for (const Case& c : cases) {
        auto dlg = Open();
        asked.clear();
        dlg->UserList()->setEditText(c.user);
        dlg->PathEdit()->setText(c.path);
        dlg->findChild<QPushButton*>("1062")->click();
        QStringList names;
        CUserConfig config;
        config.GetUserNames(names);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << c.name;
            EXPECT_EQ(names, QStringList({"Administer", "Bob", "Eve"})) << c.name;
            // Adding selects the new name in the combo box, but the stored current user stays
            // Administer.
            EXPECT_EQ(config.GetCurrentUser(), "Administer") << c.name;
            EXPECT_EQ(dlg->UserList()->currentText(), "Eve") << c.name;
            // The new profile copies the keys of the profile that was current, here 20 and 115.
            EXPECT_EQ(ProfileKeys("Eve"), std::vector<int>({20, 115})) << c.name;
            // GetDefaultPath reads the current profile, so Eve must be made current first.
            config.SetCurrentUser("Eve");
            EXPECT_EQ(config.GetDefaultPath(), "/srv/eve") << c.name;
        } else {
            // A taken name gets the same message as an empty or blank one, and nothing is written.
            EXPECT_EQ(asked, QStringList({c.message})) << c.name;
            EXPECT_EQ(names, QStringList({"Administer", "Bob"})) << c.name;
        }
    }
}

TEST_F(UserDlgTest, DeleteAsksAndSparesAdminister)
{
    {
        // Even with a yes answer, deleting Administer is asked about but the profile is kept.
        SCOPED_TRACE("Administer stays");
        auto dlg = Open();
        dlg->findChild<QPushButton*>("1063")->click();
        EXPECT_EQ(asked, QStringList({"2 Delete Current User?"}));
        EXPECT_EQ(dlg->UserList()->count(), 2);
    }
    {
        SCOPED_TRACE("No keeps Bob");
        // The stored current user is set before the dialog opens, so it opens on Bob.
        CUserConfig().SetCurrentUser("Bob");
        answer = 7;
        auto dlg = Open();
        dlg->findChild<QPushButton*>("1063")->click();
        EXPECT_EQ(dlg->UserList()->count(), 2);
        EXPECT_EQ(CUserConfig().GetCurrentUser(), "Bob");
    }
    {
        SCOPED_TRACE("Yes deletes Bob, Administer is current");
        answer = 6;
        auto dlg = Open();
        EXPECT_EQ(dlg->UserList()->currentText(), "Bob");
        dlg->findChild<QPushButton*>("1063")->click();
        // Deleting Bob falls back to Administer, both in the list and in the stored configuration.
        EXPECT_EQ(dlg->UserList()->count(), 1);
        EXPECT_EQ(dlg->UserList()->currentText(), "Administer");
        EXPECT_EQ(CUserConfig().GetCurrentUser(), "Administer");
    }
}

TEST_F(UserDlgTest, SelectingAProfileShowsItsKeys)
{
    auto dlg = Open();
    // Emitting activated imitates choosing the second entry, which is Bob in the file's order.
    emit dlg->UserList()->activated(1);
    EXPECT_EQ(CUserConfig().GetCurrentUser(), "Bob");
    EXPECT_EQ(dlg->UserList()->currentText(), "Bob");
    EXPECT_EQ(dlg->PathEdit()->text(), "/srv/bob");
    EXPECT_EQ(Ids(dlg->CustomButtons()), std::vector<int>({71, 117, 118}));
    // Selecting a profile also rewrites the shown keys as Bob's list, in the same
    // id-and-underscore form.
    EXPECT_EQ(CUserConfig::ShownKeysText(), "71_117_118_");
    // Administer's keys are as they were.
    EXPECT_EQ(ProfileKeys("Administer"), std::vector<int>({20, 115}));
}

TEST_F(UserDlgTest, AClickMovesAKeyBetweenTheAreas)
{
    auto dlg = Open();
    // 117 from all keys joins the profile.
    QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, Centre(*dlg->FixedButtons()[3]));
    EXPECT_EQ(Ids(dlg->CustomButtons()), std::vector<int>({20, 115, 117}));
    EXPECT_EQ(ProfileKeys("Administer"), std::vector<int>({20, 115, 117}));
    // 20 from the profile's keys leaves it.
    QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, Centre(*dlg->CustomButtons()[0]));
    EXPECT_EQ(Ids(dlg->CustomButtons()), std::vector<int>({115, 117}));
    EXPECT_EQ(ProfileKeys("Administer"), std::vector<int>({115, 117}));
    EXPECT_EQ(CUserConfig::ShownKeysText(), "115_117_");
    // A press on a key released outside both areas changes nothing.
    const QPoint key = Centre(*dlg->FixedButtons()[0]);
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, key);
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(5, 560));
    EXPECT_EQ(Ids(dlg->CustomButtons()), std::vector<int>({115, 117}));
}

TEST_F(UserDlgTest, SeventeenKeysStartASecondRowInBothAreas)
{
    std::vector<int> ids;
    // Seventeen shown keys, ids 200 to 216, so each area needs more than one row.
    for (int i = 0; i < 17; ++i)
        ids.push_back(200 + i);
    WriteKeys(ids, ids);
    auto dlg = Open();
    const QRect keys = dlg->KeysArea();
    const QRect custom = dlg->CustomKeysArea();
    ASSERT_EQ(dlg->FixedButtons().size(), 17u);
    ASSERT_EQ(dlg->CustomButtons().size(), 17u);
    // Keys are 32 pixels square on a 37-pixel pitch from a 16-pixel inset, sixteen to a row. The
    // sixteenth key (index 15) starts at 16 + 15 * 37 = 571, and the seventeenth wraps to the row
    // start 42 pixels lower (22 to 64).
    EXPECT_EQ(dlg->FixedButtons()[15]->GetRect(), RectLTRB(keys.left() + 16 + 15 * 37, keys.top() + 22,
                                                           keys.left() + 16 + 15 * 37 + 32, keys.top() + 54));
    EXPECT_EQ(dlg->FixedButtons()[16]->GetRect(),
              RectLTRB(keys.left() + 16, keys.top() + 64, keys.left() + 48, keys.top() + 96));
    // In the profile's area the second row starts 53 below the area's top.
    EXPECT_EQ(dlg->CustomButtons()[16]->GetRect(),
              RectLTRB(custom.left() + 16, custom.top() + 53, custom.left() + 48, custom.top() + 85));
    // Both rows lie inside their areas.
    EXPECT_LE(dlg->FixedButtons()[15]->GetRect().right, keys.right());
    EXPECT_LE(dlg->CustomButtons()[16]->GetRect().bottom, custom.bottom());
}

// Both the accepting button 1061 and the rejecting button 1060 call the refresh callback once, so
// the count reaches 1 and then 2.
TEST_F(UserDlgTest, OkAndCancelBothReloadTheBar)
{
    {
        auto dlg = Open();
        dlg->findChild<QPushButton*>("1061")->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(refreshes, 1);
    }
    {
        auto dlg = Open();
        dlg->findChild<QPushButton*>("1060")->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_EQ(refreshes, 2);
    }
}

TEST_F(UserDlgTest, WithoutAKeyFileBothAreasAreEmpty)
{
    // With the key file gone, neither area gets any keys, even though the profile still lists 20
    // and 115.
    QFile::remove(root + "/docs/Inkora/CustomToolBar.xml");
    auto dlg = Open();
    EXPECT_TRUE(dlg->FixedButtons().empty());
    EXPECT_TRUE(dlg->CustomButtons().empty());
}

} // namespace
