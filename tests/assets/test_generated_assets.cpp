// The skins, icons and layouts the programs load from their program folder are there after
// the build, decode, and have the sizes the drawing code relies on.

#include "BaseHelpers.h"
#include "FunctionTable.h"
#include "GeneratedImages.h"
#include "PanelImages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>

namespace {

QString IconFolder()
{
    return GetModuleFolder() + QStringLiteral("/UI/Icon");
}

// Some pixel must show: a skin that decodes but is fully transparent draws nothing.
bool ShowsSomething(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 0)
                return true;
    return false;
}

QSet<QString> GeneratedNames()
{
    QSet<QString> names;
    for (const GeneratedImage& entry : kGeneratedImages)
        names.insert(QString::fromLatin1(entry.name));
    for (const FunctionEntry& f : kFunctions)
        names.insert(QStringLiteral("F%1.png").arg(f.id));
    for (const PanelImage& p : kPanelImages)
        names.insert(QString::fromLatin1(p.name));
    return names;
}

} // namespace

// Named in test output by its file name and size rather than its bytes.
void PrintTo(const GeneratedImage& entry, std::ostream* out)
{
    *out << entry.name << ' ' << entry.width << 'x' << entry.height;
}

namespace {

class GeneratedImageTest : public ::testing::TestWithParam<GeneratedImage> {};

TEST_P(GeneratedImageTest, ExistsDecodesAtItsSize)
{
    const GeneratedImage entry = GetParam();
    const QString path = IconFolder() + QLatin1Char('/') + QLatin1String(entry.name);
    const std::unique_ptr<QImage> image = LoadImageFromFile(path);
    ASSERT_TRUE(image) << "missing or not a picture: " << path.toStdString();
    EXPECT_EQ(image->width(), entry.width) << entry.name;
    EXPECT_EQ(image->height(), entry.height) << entry.name;
    // The normal backdrop is transparent on purpose: an unpressed button shows the bar.
    if (entry.kind != SkinImage::NormalBackdrop) {
        EXPECT_TRUE(ShowsSomething(*image)) << entry.name;
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedAssets, GeneratedImageTest, ::testing::ValuesIn(kGeneratedImages),
                         [](const ::testing::TestParamInfo<GeneratedImage>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.chop(4);
                             return name.toStdString();
                         });

TEST(GeneratedAssets, EveryButtonPictureIsThere)
{
    for (const FunctionEntry& f : kFunctions) {
        const QString path = IconFolder() + QStringLiteral("/F%1.png").arg(f.id);
        const std::unique_ptr<QImage> image = LoadImageFromFile(path);
        ASSERT_TRUE(image) << path.toStdString();
        EXPECT_EQ(image->size(), QSize(kButtonPictureSize, kButtonPictureSize)) << f.id;
        EXPECT_TRUE(ShowsSomething(*image)) << f.id;
    }
}

// Help opens this file when no compiled help exists: a PDF listing the function tips.
TEST(GeneratedAssets, HelpFileListsTheFunctions)
{
    QFile file(GetModuleFolder() + QLatin1Char('/') + QLatin1String(kGeneratedHelp));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 2000);
}

// The message box takes its height from the background and puts its buttons at 60: the
// buttons must fit inside the box, and the nine-grid borders (10 and 5) inside the skins.
TEST(GeneratedAssets, MessageBoxSkinsFitTheLayout)
{
    const std::unique_ptr<QImage> back = LoadImageFromFile(IconFolder() + QStringLiteral("/TipDlg.png"));
    const std::unique_ptr<QImage> button = LoadImageFromFile(IconFolder() + QStringLiteral("/TipButton.png"));
    ASSERT_TRUE(back && button);
    EXPECT_LE(60 + button->height(), back->height() - 10);
    EXPECT_GT(back->width(), 20);
    EXPECT_GT(button->width(), 10);
    EXPECT_GT(button->height(), 10);
}

// Nine-grid skins widen by stretching their middle columns: those must all be alike, or a
// wider box or menu would show a smeared or seamed face.
TEST(GeneratedAssets, NineGridSkinsWidenWithoutSeams)
{
    struct Case {
        const char* name;
        int border;   // left and right border of the grid
    };
    const Case cases[] = {{"TipDlg.png", 10}, {"TipButton.png", 5}, {"MainMenuDlg.png", 15}, {"SubMenuDlg.png", 15}};
    for (const Case& c : cases) {
        const std::unique_ptr<QImage> skin = LoadImageFromFile(IconFolder() + QLatin1Char('/') + QLatin1String(c.name));
        ASSERT_TRUE(skin) << c.name;
        const QImage image = skin->convertToFormat(QImage::Format_ARGB32);
        ASSERT_GT(image.width(), 2 * c.border + 1) << c.name;
        int differing = 0;
        for (int x = c.border + 1; x < image.width() - c.border; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != image.pixel(c.border, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// The resource panel's pictures are there at their sizes.
TEST(GeneratedAssets, ResourcePanelPictures)
{
    for (const PanelImage& p : kPanelImages) {
        const QImage image(GetModuleFolder() + QStringLiteral("/UI/Icon/") + QLatin1String(p.name));
        EXPECT_EQ(image.size(), QSize(p.width, p.height)) << p.name;
    }
}

// The texture pen and the picture pen open their dialogs in these folders: a few pictures are
// there to choose, textures opaque, stamps on a transparent ground.
TEST(GeneratedAssets, TexturesAndStampsToChooseFrom)
{
    struct Folder {
        const char* path;
        bool transparentCorner;
    } folders[] = {{"/pic/Texture/1", false}, {"/pic/Png/1", true}};
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.path);
        const QDir dir(GetModuleFolder() + QLatin1String(f.path));
        const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files);
        EXPECT_GE(files.size(), 3);
        for (const QString& name : files) {
            const QImage image(dir.filePath(name));
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            EXPECT_TRUE(ShowsSomething(image)) << name.toStdString();
            EXPECT_EQ(qAlpha(image.pixel(0, 0)) == 0, f.transparentCorner) << name.toStdString();
        }
    }
}

// Every picture the layout files name is one the generator wrote.
TEST(GeneratedAssets, LayoutsNameOnlyGeneratedPictures)
{
    const QSet<QString> names = GeneratedNames();
    const QRegularExpression attribute(QStringLiteral("(?:Normal|Down|Selected|Disabled|Background|Picture)=\"([^\"]*)\""));
    for (const char* layout : kGeneratedLayouts) {
        QFile file(GetModuleFolder() + QStringLiteral("/UI/") + QLatin1String(layout));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << layout;
        const QString text = QString::fromUtf8(file.readAll());
        int named = 0;
        for (auto it = attribute.globalMatch(text); it.hasNext();) {
            const QString picture = it.next().captured(1);
            if (picture.isEmpty())
                continue;
            ++named;
            EXPECT_TRUE(names.contains(picture)) << layout << " names " << picture.toStdString();
        }
        EXPECT_GT(named, 0) << layout;
    }
}

// The programs' sources name their skins as string literals ("/UI/Icon/Link.png",
// "TipDlg.png", ...): each such name must be one the generator draws, so that a new loader
// without its picture shows up here rather than as an empty spot on the board.
TEST(GeneratedAssets, EveryPictureTheSourcesLoadIsGenerated)
{
    const QSet<QString> names = GeneratedNames();
    const QRegularExpression literal(QStringLiteral("\"(?:/UI/Icon)?/?([A-Za-z][A-Za-z0-9_]*\\.png)\""));
    int found = 0;
    for (const char* folder : {"annotation", "formula", "fraction", "server"}) {
        QDirIterator it(QStringLiteral(WB_SOURCE_DIR_PATH "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                ++found;
                EXPECT_TRUE(names.contains(name)) << path.toStdString() << " loads " << name.toStdString();
            }
        }
    }
    EXPECT_GE(found, 6);
}

} // namespace
