// Reads object and page records from arbitrary bytes (the first byte chooses which),
// writes back whatever was read and draws it, so damaged documents are exercised through
// every reader and the drawing code.

#include "DataStream.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "FuzzSupport.h"
#include "PageNode.h"
#include "PenNodeCurve.h"
#include "PenNodeFactory.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

void Setup()
{
    StartHeadlessGui();
    UseScratchTempFolder();
    RegisterFigureKinds();
}

void Exercise(PenNode& node, QImage& canvas)
{
    {
        QPainter p(&canvas);
        node.Draw(p);
    }
    if (auto* curve = dynamic_cast<PenNode_Curve*>(&node)) {
        std::unique_ptr<QImage> segment;
        curve->RenderLastSegment(segment);
    }
    RectXYWH b;
    node.GetTransformedBounds(b);
    node.HitTest(10, 10);
    node.HitTestHandle(20, 20);
    DataStream out;
    SavePenNode(out, &node);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size < 1 || size > (1u << 20))
        return 0;
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    DataStream in(data + 1, int(size - 1));
    if (data[0] & 1) {
        if (auto page = LoadPageNode(in, nullptr, nullptr)) {
            QPainter p(&canvas);
            page->Draw(p);
            p.end();
            DataStream out;
            SavePageNode(out, page.get());
            for (const auto& obj : page->Objects())
                Exercise(*obj, canvas);
        }
    } else {
        for (int i = 0; i < 16; ++i) {
            auto node = LoadPenNode(in);
            if (!node)
                break;
            Exercise(*node, canvas);
        }
    }
    // Embedded files land in the private temporary folder; keep it from filling up.
    QDir temp(PrivateTempFolder());
    for (const QString& entry : temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFileInfo info(temp.filePath(entry));
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
    return 0;
}
