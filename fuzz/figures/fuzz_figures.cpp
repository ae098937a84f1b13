// Reads records of the shape, figure, subject figure, content, cover, combination, formula,
// table and chart objects from arbitrary bytes and puts whatever loads through recognition,
// handles, drags, erasing, transforms, drawing, cloning and saving, so stored values from a damaged document
// (huge bounds, angles, widths, counts) are exercised through every path.

#include "DataStream.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "FuzzSupport.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeFactory.h"
#include "PenNodeIntelligence.h"
#include "PenNodePhyMovement.h"
#include "PenNodeTable.h"
#include "PenNodeTriFigure.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdint>

namespace {

void Setup()
{
    StartHeadlessGui();
    UseScratchTempFolder();
    RegisterFigureKinds();
}

void Exercise(PenNode& node, QImage& canvas, uint8_t choice)
{
    // Recognition is quadratic in the points; real strokes stay far below this.
    if (auto* smart = dynamic_cast<PenNode_Intelligence*>(&node); smart && smart->GetPointCount() < 2000)
        smart->RecogniseShape();
    if (auto* cover = dynamic_cast<PenNode_Cover*>(&node)) {
        const RectXYWH b = node.GetBounds();
        if (int64_t(b.Width) * b.Height < 1000000)
            cover->BuildCoverImage();
        cover->EraseRect(-10, -10, 30, 30);
    }
    if (auto* table = dynamic_cast<PenNode_Table*>(&node)) {
        // Header drags and a new layout with whatever counts the record stored.
        for (int code : {300, 401, 1200}) {
            table->OnHandleClick(code);
            table->DragHandle(0, 0, -25 + choice, 30 - choice);
        }
        table->SetRowHeight(1, choice);
        table->SetColumnWidth(0, -choice);
        RectLTRB r(5, 5, 5 + choice * 4, 5 + choice * 3);
        table->SetProperty(15, {&r});
        table->SetSelectedCellText(QStringLiteral("x"));
    }
    node.RecalcBounds();
    {
        QPainter p(&canvas);
        node.Draw(p);
        node.SetState(StateSelected);
        node.Draw(p);
    }
    const int codes[] = {100, 101, 102, 103, 104, 105, 106, 2, 4, 6};
    node.OnHandleClick(codes[choice % 10]);
    node.DragHandle(10, 10, 20 + choice, 5);
    if (auto* game = dynamic_cast<PenNode_PhyMovement*>(&node)) {
        game->SetState(choice & 1 ? StateSelected : StateNormal);
        game->Step(30);
    }
    node.HitTestHandle(20, 20);
    node.HitTest(10, 10);
    node.SetAlpha(choice);
    node.Translate(1.5f, -2.0f);
    node.Scale(1.1f, 0.9f);
    node.Rotate(float(choice));
    RectXYWH b;
    node.GetTransformedBounds(b);
    auto copy = node.Clone();
    DataStream out;
    SavePenNode(out, copy.get());
    DataStream again(out.GetBuffer(), out.GetLength());
    auto reloaded = LoadPenNode(again);
    (void)reloaded;
}

} // namespace

// Set-up and the fonts' first lookup happen once, before any input is timed.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    Setup();
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    p.drawText(QPointF(2, 30), QStringLiteral("Ag 1"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size < 1 || size > (1u << 20))
        return 0;
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    DataStream in(data + 1, int(size - 1));
    for (int i = 0; i < 8; ++i) {
        auto node = LoadPenNode(in);
        if (!node)
            break;
        Exercise(*node, canvas, data[0]);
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
