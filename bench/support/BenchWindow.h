#pragma once
// The main window as the benchmarks drive it: its folders in a temporary one, its boxes
// answered OK, shown on a blank page; and picture files of noise to give it.

#include "Clock.h"
#include "DialogResults.h"
#include "Folders.h"
#include "TessaroDlg.h"

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

// Files of noise in the format given (JPEG at quality 90), made once.
inline QStringList NoiseFiles(const QTemporaryDir& made, int width, int height, int count, const char* format,
                              quint32 seed)
{
    QStringList files;
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < height; ++y)
            rng.fillRange(reinterpret_cast<quint32*>(picture.scanLine(y)), width);
        files << made.filePath(QStringLiteral("n%1x%2-%3.%4").arg(width).arg(height).arg(i + 1).arg(format));
        if (!picture.save(files.back(), format, qstrcmp(format, "jpg") == 0 ? 90 : -1))
            return {};
    }
    return files;
}

// A main window's folders in the benchmark's own, its boxes answered OK, undone at the end.
struct BenchWindowSetting {
    explicit BenchWindowSetting(const QTemporaryDir& dir)
    {
        SetScreenSizeForTests(QSize(1920, 1080));
        SetPrivateTempFolderForTests(dir.path() + "/");
        SetDocumentsFolderForTests(dir.path());
        SetStateHomeForTests(dir.path() + "/state");
        CTessaroDlg::SetMessageBoxHook([](const QString&, int) { return IDOK; });
    }
    ~BenchWindowSetting()
    {
        CTessaroDlg::SetMessageBoxHook({});
        SetScreenSizeForTests(QSize());
        SetPrivateTempFolderForTests({});
        SetDocumentsFolderForTests({});
        SetStateHomeForTests({});
    }
    BenchWindowSetting(const BenchWindowSetting&) = delete;
    BenchWindowSetting& operator=(const BenchWindowSetting&) = delete;
};

// The main window shown, on a blank page.
inline void ShowWindow(CTessaroDlg& dlg)
{
    dlg.Attach(&dlg, &dlg);
    dlg.setGeometry(0, 0, 1920, 1080);
    dlg.NewPage(Color(255, 255, 255, 255));
    dlg.show();
    QCoreApplication::processEvents();
}
