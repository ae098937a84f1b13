#pragma once
// A document on a 1920x1080 screen, as the benchmarks of the document and its drawing use it.

#include "Clock.h"
#include "FileNode.h"

#include <QSize>
#include <QTemporaryDir>


class BenchDoc : public FileNode {
public:
    explicit BenchDoc(bool withBackBuffer = false)
    {
        SetScreenSizeForTests(QSize(1920, 1080));
        Attach(this, this);
        if (withBackBuffer)
            CreateBackBuffer(QSize(1920, 1080));
    }
    void GetPageSize(int& w, int& h) override
    {
        w = 1920;
        h = 1080;
    }
};

// Files the benchmarks write live for the whole run.
inline QTemporaryDir& BenchTemp()
{
    static QTemporaryDir dir;
    return dir;
}
