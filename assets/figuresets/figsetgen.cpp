// Writes the ready-made figure sets of the resource library: "Physics.dat" (the eight
// physics apparatus and the motion game) and "Chemical.dat" (the 37 chemistry apparatus).
// A set is an int32 count followed by that many stored objects; each figure starts at
// (0, 0), so a drop centres it on the pointer.

#include "DataStream.h"
#include "FigureKinds.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodeFactory.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Draws each figure once, so its size rules and liquid flag are those of a placed figure.
bool WriteSet(const QString& path, const std::vector<std::unique_ptr<PenNode>>& figures)
{
    DataStream ds;
    ds.WriteInt(int32_t(figures.size()));
    QImage scratch(8, 8, QImage::Format_ARGB32);
    for (const auto& f : figures) {
        QPainter p(&scratch);
        f->Draw(p);
        p.end();
        SavePenNode(ds, f.get());
    }
    return ds.SaveFile(path);
}

template <typename T>
std::unique_ptr<PenNode> Figure(int kind, int w, int h)
{
    auto f = std::make_unique<T>();
    f->SetKind(kind);
    f->SetColor(Color(0, 0, 0));
    f->SetFigureRect(0, 0, w, h);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: wb_figsetgen <ResLib/VirtualClassRes folder>\n");
        return 2;
    }
    RegisterFigureKinds();
    ResetRememberedChemicalWidths();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    std::vector<std::unique_ptr<PenNode>> physics;
    const QSize physicsSizes[] = {{240, 120}, {300, 110}, {360, 110}, {90, 360},
                                  {160, 160}, {240, 80},  {90, 160},  {90, 160}};
    for (int k = 0; k < 8; ++k)
        physics.push_back(Figure<PenNode_PhysicalFigure>(k, physicsSizes[k].width(), physicsSizes[k].height()));
    physics.push_back(Figure<PenNode_PhyMovement>(0, 400, 400));

    std::vector<std::unique_ptr<PenNode>> chemistry;
    for (int k = 0; k < PenNode_ChemicalFigure::kKindCount; ++k) {
        const bool wide = k == 11 || k == 29 || k == 30 || k == 36;
        const bool tall = k == 9 || k == 10 || k == 12 || k == 14 || k == 18 || k == 24 || k == 25;
        chemistry.push_back(Figure<PenNode_ChemicalFigure>(k, wide ? 240 : 160, tall ? 260 : 160));
    }

    const bool ok = WriteSet(folder + QStringLiteral("/Physics.dat"), physics) &&
                    WriteSet(folder + QStringLiteral("/Chemical.dat"), chemistry);
    if (!ok)
        std::fprintf(stderr, "wb_figsetgen: cannot write the figure sets in %s\n", argv[1]);
    return ok ? 0 : 1;
}
