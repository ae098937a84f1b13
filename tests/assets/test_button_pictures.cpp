// The button pictures of the function bars: every function has a drawing of its own that
// fills the button, and the buttons shown together can be told apart at a glance.

#include "BaseHelpers.h"
#include "FunctionTable.h"
#include "GeneratedImages.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QImage Picture(int id)
{
    const QString path = GetModuleFolder() + QStringLiteral("/UI/Icon/F%1.png").arg(id);
    const std::unique_ptr<QImage> image = LoadImageFromFile(path);
    return image ? image->convertToFormat(QImage::Format_ARGB32) : QImage();
}

// The picture as the bar shows it: over the light face of the bar's skin.
QImage OnTheBar(const QImage& picture)
{
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(QColor(232, 240, 250));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const QRgb b = shown.pixel(x, y);
            const int a = qAlpha(p);
            auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a)) / 255; };
            shown.setPixel(x, y, qRgb(mix(qRed(p), qRed(b)), mix(qGreen(p), qGreen(b)), mix(qBlue(p), qBlue(b))));
        }
    return shown;
}

// Pixels where the two pictures clearly differ (a channel apart by more than 60).
int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > 60)
                ++count;
        }
    return count;
}

// The sets of buttons a user sees side by side: the bar's own buttons, each group with
// the button that opened it, and the bars of the other functions.
QMap<QString, std::vector<int>> ButtonsSeenTogether()
{
    QMap<QString, std::vector<int>> sets;
    for (const FunctionEntry& f : kFunctions) {
        if (f.group == 0)
            sets[QStringLiteral("bar")].push_back(f.id);
        else if (f.group > 0)
            sets[QStringLiteral("group %1").arg(f.group)].push_back(f.id);
        else
            sets[f.id >= 300 ? QStringLiteral("pen colours") : QStringLiteral("screen capture")].push_back(f.id);
    }
    for (auto it = sets.begin(); it != sets.end(); ++it)
        if (it.key().startsWith(QLatin1String("group ")))
            it.value().push_back(it.key().mid(6).toInt());
    return sets;
}

TEST(ButtonPictures, EachFillsItsButton)
{
    for (const FunctionEntry& f : kFunctions) {
        const QImage image = Picture(f.id);
        ASSERT_FALSE(image.isNull()) << f.id;
        ASSERT_EQ(image.size(), QSize(kButtonPictureSize, kButtonPictureSize)) << f.id;
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << f.id << " draws nothing";
        const int w = right - left + 1;
        const int h = bottom - top + 1;
        EXPECT_GE(std::max(w, h), 24) << f.id << " is drawn " << w << " x " << h;
        EXPECT_GE(std::min(w, h), 10) << f.id << " is drawn " << w << " x " << h;
    }
}

TEST(ButtonPictures, ButtonsSeenTogetherDifferClearly)
{
    QMap<int, QImage> shown;
    for (const FunctionEntry& f : kFunctions)
        shown[f.id] = OnTheBar(Picture(f.id));
    const QMap<QString, std::vector<int>> sets = ButtonsSeenTogether();
    EXPECT_EQ(sets.size(), 11);
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        const std::vector<int>& ids = it.value();
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j)
                EXPECT_GE(DifferingPixels(shown[ids[i]], shown[ids[j]]), 60)
                    << it.key().toStdString() << ": " << ids[i] << " and " << ids[j];
    }
}

// No two functions anywhere share a picture.
TEST(ButtonPictures, NoTwoFunctionsLookAlike)
{
    std::vector<std::pair<int, QImage>> shown;
    for (const FunctionEntry& f : kFunctions)
        shown.emplace_back(f.id, OnTheBar(Picture(f.id)));
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_GE(DifferingPixels(shown[i].second, shown[j].second), 30)
                << shown[i].first << " and " << shown[j].first;
}

} // namespace
