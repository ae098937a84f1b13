// Profiles and custom keys on small fixture files, with the Documents and program folders
// of the test's own.
#include "Folders.h"
#include "UserConfig.h"
#include "XmlWrapper.h"
#include "testsupport.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Gives an empty string when the file cannot be opened.
QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// One key element whose tip and picture name are built from the id, with Show as its eleventh
// attribute.
QString Key(int id, int show)
{
    return QStringLiteral("<Key Tip=\"k%1\" Id=\"%1\" X=\"0\" Y=\"0\" W=\"32\" H=\"32\" N=\"F%1.png\" D=\"\" S=\"\" G=\"\" Show=\"%2\"/>")
        .arg(id)
        .arg(show);
}

// Each test runs in its own scratch root: Documents is root/docs, holding the Inkora folder, and
// the program folder is root/prog, holding the UI templates.
class UserConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::scratchDir();
        QDir().mkpath(root + "/docs/Inkora");
        QDir().mkpath(root + "/prog/UI");
        SetDocumentsFolderForTests(root + "/docs");
        SetProgramFolderForTests(root + "/prog");
    }
    void TearDown() override
    {
        // Empty paths undo the overrides, so later tests do not see this scratch root.
        SetDocumentsFolderForTests({});
        SetProgramFolderForTests({});
    }

    QString Profiles() const { return root + "/docs/Inkora/UserConfig.xml"; }
    QString Keys() const { return root + "/docs/Inkora/CustomToolBar.xml"; }
    // cur fills the root's CurName attribute, and users is pasted in as its children without
    // escaping.
    void WriteProfiles(const QString& cur, const QString& users)
    {
        WriteTextFile(Profiles(), QStringLiteral("<UserConfig CurName=\"%1\">%2</UserConfig>").arg(cur, users));
    }
    void WriteKeys(const QList<QPair<int, int>>& keys)
    {
        QString body;
        for (const auto& k : keys)
            body += Key(k.first, k.second);
        WriteTextFile(Keys(), QStringLiteral("<CustomToolBar><Bar>%1</Bar></CustomToolBar>").arg(body));
    }
    // The ids the key file shows now.
    std::vector<int> ShownIds() const
    {
        CXmlDocumentWrapper doc;
        std::vector<int> ids;
        // A key file that does not load gives no ids instead of failing here.
        if (!doc.Load(Keys()))
            return ids;
        // Reading through CUserConfig's own helpers means the test sees shown keys exactly as the
        // code does.
        for (const CXmlNodeWrapper& k : CUserConfig::KeyElements(doc))
            if (CUserConfig::IsKeyShown(k))
                ids.push_back(CUserConfig::KeyId(k));
        return ids;
    }
    QString UserAttr(int index, int attr) const
    {
        CXmlDocumentWrapper doc;
        doc.Load(Profiles());
        int i = 0;
        const CXmlNodeWrapper root = doc.AsNode();
        for (int n = 0; n < root.NumNodes(); ++n) {
            const CXmlNodeWrapper c = root.GetNode(n);
            if (c.Interface().type() != pugi::node_element)
                continue;
            if (i++ == index)
                return c.GetAttribVal(attr);
        }
        return "<none>";
    }

    QString root;
};

TEST_F(UserConfigTest, DefaultPathOfTheCurrentProfile)
{
    struct Case {
        const char* name;
        QString cur;
        QString defPath;
        QString expected;   // "%D" stands for the Documents folder
    } cases[] = {
        {"Velmora", "Bob", "Velmora", "%D/Velmora"},
        {"absolute", "Bob", "/srv/lessons", "/srv/lessons"},
        {"empty", "Bob", "", "%D/Velmora"},
        {"blank", "Bob", "  ", "%D/Velmora"},
        {"relative", "Bob", "lessons/bob", "%D/Velmora"},
        {"missing user", "Nobody", "/srv/lessons", "%D/Velmora"},
    };
    // Only an absolute DefPath is kept as written; every other case here, plain Velmora included,
    // gives Documents/Velmora.
    for (const Case& c : cases) {
        WriteProfiles(c.cur, QStringLiteral("<User Name=\"Bob\" DefPath=\"%1\" Keys=\"\"/>").arg(c.defPath));
        CUserConfig config;
        QString expected = c.expected;
        expected.replace("%D", root + "/docs");
        EXPECT_EQ(config.GetDefaultPath(), expected) << c.name;
    }
}

TEST_F(UserConfigTest, KeysAreTheDecimalsBeforeEachUnderscore)
{
    struct Case {
        const char* keys;
        std::vector<int> expected;
    } cases[] = {
        {"20_71_117", {20, 71}},
        {"20_71_117_", {20, 71, 117}},
        {"", {}},
        {"a_5_", {0, 5}},
    };
    // Only a number followed by an underscore counts: 117 in "20_71_117" has none and is dropped,
    // and "a" reads as 0.
    for (const Case& c : cases) {
        WriteProfiles("Bob", QStringLiteral("<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"%1\"/>").arg(c.keys));
        CUserConfig config;
        std::vector<int> keys;
        config.GetUserKeys(keys);
        EXPECT_EQ(keys, c.expected) << c.keys;
    }
}

TEST_F(UserConfigTest, DeletingTheCurrentProfile)
{
    const QString users = "<User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_\"/>"
                          "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"71_\"/>";
    {
        // Administer cannot be deleted; the file is compared in full to show it was not even
        // rewritten.
        SCOPED_TRACE("Administer stays, and the file is not rewritten");
        WriteProfiles("Administer", users);
        const QString before = ReadText(Profiles());
        CUserConfig config;
        config.DeleteCurrentUser();
        EXPECT_EQ(ReadText(Profiles()), before);
        EXPECT_EQ(config.GetCurrentUser(), "Administer");
    }
    {
        SCOPED_TRACE("another profile goes and Administer is current");
        WriteProfiles("Bob", users);
        CUserConfig config;
        config.DeleteCurrentUser();
        QStringList names;
        config.GetUserNames(names);
        EXPECT_EQ(names, QStringList({"Administer"}));
        EXPECT_EQ(config.GetCurrentUser(), "Administer");
        // A fresh CUserConfig reads the file again, so this shows the change was saved.
        EXPECT_EQ(CUserConfig().GetCurrentUser(), "Administer");
    }
}

TEST_F(UserConfigTest, AddUserRecordsTheShownKeysAndKeepsTheCurrentUser)
{
    WriteProfiles("Administer", "<User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_\"/>");
    WriteKeys({{20, 1}, {71, 0}, {117, 1}, {118, 1}});
    CUserConfig config;
    // A name with XML special characters must come back unchanged from the file.
    config.AddUser("Eve <&> \"x\"", "/srv/eve");
    EXPECT_TRUE(config.UserExists("Eve <&> \"x\""));
    EXPECT_EQ(UserAttr(1, 0), "Eve <&> \"x\"");
    EXPECT_EQ(UserAttr(1, 1), "/srv/eve");
    // Keys holds the shown ids in the key file's order, each followed by an underscore; 71 is
    // hidden and left out.
    EXPECT_EQ(UserAttr(1, 2), "20_117_118_");
    EXPECT_EQ(CUserConfig().GetCurrentUser(), "Administer");
    EXPECT_EQ(config.IndexOfUser("Eve <&> \"x\""), 1);
    // An unknown name gives 0, the same as the first profile.
    EXPECT_EQ(config.IndexOfUser("Nobody"), 0);
}

TEST_F(UserConfigTest, ApplyUserKeysShowsExactlyTheProfilesKeys)
{
    // The profile's order, 118 then 71, does not matter: ShownIds follows the key file, and 20 and
    // 117 become hidden.
    WriteProfiles("Bob", "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"118_71_\"/>");
    WriteKeys({{20, 1}, {71, 0}, {117, 1}, {118, 0}});
    CUserConfig config;
    config.ApplyUserKeys();
    EXPECT_EQ(ShownIds(), std::vector<int>({71, 118}));
}

TEST_F(UserConfigTest, ShowAndHideKeyChangeBothFiles)
{
    WriteProfiles("Bob", "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"20_\"/>");
    WriteKeys({{20, 1}, {71, 0}, {117, 0}});
    CUserConfig config;
    // Showing appends the id to the profile's Keys and sets Show in the key file; hiding below
    // removes it from both.
    config.ShowKeyInProfile(117);
    EXPECT_EQ(ShownIds(), std::vector<int>({20, 117}));
    EXPECT_EQ(UserAttr(0, 2), "20_117_");
    config.HideKeyInProfile(20);
    EXPECT_EQ(ShownIds(), std::vector<int>({117}));
    EXPECT_EQ(UserAttr(0, 2), "117_");
}

// A name twice (a hand-edited file): reads and writes use the same, last, profile.
TEST_F(UserConfigTest, DuplicateNamesReadAndWriteTheSameProfile)
{
    WriteProfiles("Bob", "<User Name=\"Bob\" DefPath=\"/a\" Keys=\"20_\"/>"
                         "<User Name=\"Bob\" DefPath=\"/b\" Keys=\"71_\"/>");
    WriteKeys({{20, 0}, {71, 1}, {117, 0}});
    CUserConfig config;
    // Of the two Bobs, the second, with path /b, is read, and ShowKeyInProfile writes into it; the
    // first keeps 20_.
    EXPECT_EQ(config.GetDefaultPath(), "/b");
    config.ShowKeyInProfile(117);
    std::vector<int> keys;
    config.GetUserKeys(keys);
    EXPECT_EQ(keys, std::vector<int>({71, 117}));
    EXPECT_EQ(UserAttr(0, 2), "20_");
    EXPECT_EQ(config.IndexOfUser("Bob"), 1);
}

// Attributes count by position whatever their names; an indented file with comments reads
// as a compact one.
TEST_F(UserConfigTest, AttributesAreReadAndWrittenByPosition)
{
    // Other element and attribute names, a declaration, comments and indentation; the root's first
    // attribute is read as the current name, and the element's first three as name, path and keys.
    WriteTextFile(Profiles(), "<?xml version=\"1.0\"?>\n<Profiles Current=\"Bob\">\n  <!-- teachers -->\n"
                              "  <Teacher N=\"Bob\" P=\"/srv/bob\" K=\"20_\"/>\n</Profiles>\n");
    WriteTextFile(Keys(), "<R>\n  <!-- keys -->\n  <B>\n    " + Key(20, 1) + "\n    <!-- one -->\n    " +
                              Key(71, 0) + "\n  </B>\n</R>\n");
    CUserConfig config;
    EXPECT_EQ(config.GetCurrentUser(), "Bob");
    EXPECT_EQ(config.GetDefaultPath(), "/srv/bob");
    // Writes go to the same positions, so the profile gains K="20_71_" and no Keys attribute, and
    // the key file gains no show attribute.
    config.ShowKeyInProfile(71);
    EXPECT_EQ(ShownIds(), std::vector<int>({20, 71}));
    const QString profiles = ReadText(Profiles());
    EXPECT_TRUE(profiles.contains("K=\"20_71_\"")) << profiles.toStdString();
    EXPECT_FALSE(profiles.contains("Keys=")) << profiles.toStdString();
    EXPECT_FALSE(ReadText(Keys()).contains("show=")) << ReadText(Keys()).toStdString();
    // SetCurrentUser rewrites the root's first attribute, here named Current.
    config.SetCurrentUser("Eve");
    EXPECT_TRUE(ReadText(Profiles()).contains("Current=\"Eve\""));
    EXPECT_FALSE(ReadText(Profiles()).contains("CurName="));
}

// A key element without a show attribute is hidden; showing it adds one by name.
TEST_F(UserConfigTest, ShortKeyElementsAreHidden)
{
    WriteProfiles("Bob", "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"\"/>");
    // The first key has only two attributes, while Key writes Show as the eleventh.
    WriteTextFile(Keys(), "<R><B><Key Tip=\"t\" Id=\"20\"/>" + Key(71, 1) + "</B></R>");
    EXPECT_EQ(ShownIds(), std::vector<int>({71}));
    // SetKeyShown is static and touches only the key file; it adds show="1" by name as the third
    // attribute, not at the position reads use, so 20 still reads as hidden.
    CUserConfig::SetKeyShown(20, true);
    EXPECT_TRUE(ReadText(Keys()).contains("show=\"1\""));
    EXPECT_EQ(ShownIds(), std::vector<int>({71}));
}

TEST_F(UserConfigTest, MissingFilesComeFromTheTemplatesNeverOverwritten)
{
    WriteTextFile(root + "/prog/UI/UserConfig.xml",
                  "<UserConfig CurName=\"Administer\"><User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_\"/></UserConfig>");
    WriteTextFile(root + "/prog/UI/CustomToolBar.xml", "<C><B>" + Key(20, 1) + "</B></C>");
    // The Documents copies are deleted, so constructing CUserConfig copies both templates from
    // prog/UI.
    QDir(root + "/docs/Inkora").removeRecursively();
    {
        CUserConfig config;
        EXPECT_EQ(config.GetCurrentUser(), "Administer");
        EXPECT_EQ(CUserConfig::ShownKeysText(), "20_");
    }
    EXPECT_TRUE(QFileInfo(Profiles()).isFile());
    EXPECT_TRUE(QFileInfo(Keys()).isFile());
    WriteProfiles("Bob", "<User Name=\"Bob\" DefPath=\"/x\" Keys=\"\"/>");
    // A file already in Documents is read as it is; the template does not replace it.
    CUserConfig again;
    EXPECT_EQ(again.GetCurrentUser(), "Bob");
}

// With no Documents files and no templates, reads give empty results and none of the writes below
// creates a file.
TEST_F(UserConfigTest, NoFileAndNoTemplateGiveEmptyResults)
{
    CUserConfig config;
    QStringList names;
    config.GetUserNames(names);
    std::vector<int> keys;
    config.GetUserKeys(keys);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(config.GetCurrentUser().isEmpty());
    EXPECT_TRUE(config.GetDefaultPath().isEmpty());
    EXPECT_FALSE(config.UserExists("Administer"));
    config.AddUser("Bob", "/x");
    config.SetCurrentUser("Bob");
    config.DeleteCurrentUser();
    config.ApplyUserKeys();
    config.ShowKeyInProfile(20);
    EXPECT_FALSE(QFileInfo::exists(Profiles()));
    EXPECT_FALSE(QFileInfo::exists(Keys()));
    EXPECT_TRUE(CUserConfig::ShownKeysText().isEmpty());
}

TEST_F(UserConfigTest, KeyPicturesStayInTheIconFolder)
{
    EXPECT_EQ(CUserConfig::KeyPicture("F20.png"), root + "/prog/UI/Icon/F20.png");
    // Empty names, parent references, either kind of separator and absolute paths all give an
    // empty path instead of one outside Icon.
    for (const char* bad : {"", "../F20.png", "a/F20.png", "a\\F20.png", "..", "/etc/passwd"})
        EXPECT_TRUE(CUserConfig::KeyPicture(bad).isEmpty()) << bad;
}

} // namespace
