// Every font family the programs name resolves to the installed face meant for it, not to
// whatever fontconfig falls back on: the message box, the tips and the page number are
// laid out with these metrics.

#include "ProgramFonts.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct Resolution {
    const char* family;   // as the code names it
    const char* file;     // the face that must stand in for it
    const char* chinese;  // the face that must draw Chinese text in it
};

const Resolution kResolutions[] = {
    {"Times New Roman", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "AR PL UKai CN"},
    {"Arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "WenQuanYi Zen Hei"},
    {"Tahoma", "/usr/share/wine/fonts/tahoma.ttf", "WenQuanYi Zen Hei"},
    {"WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "WenQuanYi Zen Hei"},
    {"\xe4\xbb\xbf\xe5\xae\x8b_GB2312", "/usr/share/fonts/truetype/arphic/ukai.ttc", "AR PL UKai CN"},
    // The start page's name, drawn at build time.
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "WenQuanYi Zen Hei"},
};

class ProgramFontsTest : public ::testing::Test {
protected:
    // As the annotation program installs them: the configuration read and the files
    // registered on workers, then waited for (twice, as a second caller would).
    static void SetUpTestSuite()
    {
        PrepareFontConfiguration();
        StartInstallingProgramFonts();
        InstallProgramFonts();
        InstallProgramFonts();
    }

    static QFont Named(const char* family)
    {
        QFont font(QString::fromUtf8(family));
        font.setPixelSize(17);
        return font;
    }
};

// The face Qt picks carries the same font header and family as the expected file: the
// header holds the face's checksum and dates, so two different files never agree.
TEST_F(ProgramFontsTest, EachFamilyResolvesToItsFace)
{
    for (const Resolution& r : kResolutions) {
        SCOPED_TRACE(r.family);
        ASSERT_TRUE(QFile::exists(QString::fromLatin1(r.file))) << "not installed: " << r.file;
        const QRawFont expected(QString::fromLatin1(r.file), 17);
        ASSERT_TRUE(expected.isValid());
        const QRawFont resolved = QRawFont::fromFont(Named(r.family));
        ASSERT_TRUE(resolved.isValid());
        EXPECT_EQ(resolved.familyName().toLower(), expected.familyName().toLower());
        EXPECT_EQ(resolved.fontTable("head"), expected.fontTable("head"));
    }
}

// Chinese texts in a Latin family take their glyphs from the Chinese face of the table,
// the Latin ones from the Latin face.
TEST_F(ProgramFontsTest, ChineseTextTakesTheChineseFace)
{
    const QString text = QString::fromUtf8("Save \xe4\xbf\x9d\xe5\xad\x98\xe6\x96\x87\xe4\xbb\xb6");
    for (const Resolution& r : kResolutions) {
        SCOPED_TRACE(r.family);
        QTextLayout layout(text, Named(r.family));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QString latin = QRawFont(QString::fromLatin1(r.file), 17).familyName().toLower();
        bool sawChinese = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QString face = run.rawFont().familyName().toLower();
            if (face == QString::fromUtf8(r.chinese).toLower())
                sawChinese = true;
            else
                EXPECT_EQ(face, latin);
        }
        EXPECT_TRUE(sawChinese);
    }
}

// The table above covers every family the sources and the shipped language files name.
TEST(ProgramFontsSources, EveryNamedFamilyIsCovered)
{
    QSet<QString> covered;
    for (const Resolution& r : kResolutions)
        covered.insert(QString::fromUtf8(r.family));
    const QRegularExpression named(QStringLiteral(
        R"re((?:QFont(?:\s+\w+)?\s*\(|QFont>\s*\(|FromPoints\(|FontSpec(?:\s+\w+)?\s*\{|family\s*=\s*|)re"
        R"re(setFamily\(|)re"
        R"re(const QString k\w*(?:Times|Family|Font)\w*\s*=\s*)QStringLiteral\("([^"]+)"\))re"));
    const QRegularExpression languageFont(QStringLiteral(R"re(^FontName\s*=\s*(.+?)\s*$)re"),
                                          QRegularExpression::MultilineOption);
    int found = 0;
    for (const char* folder : {"annotation", "platform", "formula", "fraction", "server", "assets"}) {
        QDirIterator it(QStringLiteral(WB_SOURCE_DIR_PATH "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.lng")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            const QRegularExpression& pattern = path.endsWith(QLatin1String(".lng")) ? languageFont : named;
            for (auto m = pattern.globalMatch(text); m.hasNext();) {
                const QString family = m.next().captured(1);
                ++found;
                EXPECT_TRUE(covered.contains(family)) << path.toStdString() << " names " << family.toStdString();
            }
        }
    }
    EXPECT_GE(found, 15);
}

} // namespace
