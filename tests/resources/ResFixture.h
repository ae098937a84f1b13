/*
 * Gives the resource tests a scratch library and program folder and a fixed screen size, all set
 * through test hooks, plus a sink that stores each callback instead of acting on it. SetUp creates
 * the folders before pointing the hooks at them. TearDown resets every hook to an empty value so
 * the next test starts unset.
 */
#pragma once
// A private resource library and program folder, a fixed screen and a sink that records
// what the strips report.

#include "Clock.h"
#include "Folders.h"
#include "ResCategories.h"
#include "ResStrip.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

struct RecordingSink : IResIndexEvent {
    void Refresh() override { ++refreshes; }
    void OnItemDragged(int kind, const QImage* image, const QVariant& data) override
    {
        drags.push_back({kind, data});
        // A null image records an invalid size, so the test can tell a drag that came without a
        // picture.
        lastImageSize = image ? image->size() : QSize();
    }
    void RefreshCursor() override { ++cursors; }
    RectLTRB GetOrigin() override { return origin; }
    PointI GetCursorPos() override { return cursor; }
    void ReportError(const QString& text) override { errors.push_back(text); }
    // Only records the program and reports success; nothing is started and error stays untouched.
    bool LaunchProgram(const QString& program, QString* error) override
    {
        (void)error;
        launched.push_back(program);
        return true;
    }

    int refreshes = 0;
    int cursors = 0;
    std::vector<std::pair<int, QVariant>> drags;
    QSize lastImageSize;
    RectLTRB origin;
    PointI cursor;
    std::vector<QString> errors;
    std::vector<QString> launched;
};

class ResTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::scratchDir();
        lib = root + "/ResLib";
        QDir().mkpath(lib);
        QDir().mkpath(root + "/prog");
        SetProgramFolderForTests(root + "/prog");
        SetResLibFolderForTests(lib);
        SetScreenSizeForTests(QSize(1920, 1080));
    }
    void TearDown() override
    {
        SetResLibFolderForTests({});
        SetProgramFolderForTests({});
        SetScreenSizeForTests(QSize());
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed ASSERT here leaves only this helper, not the calling test, though the failure
        // is still recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void WritePng(const QString& path, int w, int h)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path));
    }

    QString root;
    QString lib;
    RecordingSink sink;
};
