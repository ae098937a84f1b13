// Writes the ready-made figure sets of the resource library into the program folder's
// "ResLib/VirtualClassRes": "Physics.dat" (the eight physics apparatus and the motion
// game), "Chemical.dat" (the 37 chemistry apparatus), "Maths.dat" (the maths figures and
// a curve), "Geometry.dat" (three outlines) and "Chinese.dat" (a stroke-order object).
// Every set goes through the set writer the resource panel rewrites them with; each
// figure starts at (0, 0), so a drop centres it on the pointer.

#include "DataStream.h"
#include "DrawnFigures.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "MathsFigureSet.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "PenNodeStroke.h"
#include "ResReaders.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using FigureList = std::vector<std::unique_ptr<PenNode>>;

bool WriteSet(const QString& path, const FigureList& figures)
{
    QString error;
    if (!SaveFigureSet(path, figures, false, &error)) {
        std::fprintf(stderr, "wb_figsetgen: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The apparatus are drawn once, so the size rules and the liquid flag that drawing applies
// are those of a placed figure.
FigureList DrawnOnce(FigureList figures)
{
    QImage scratch(8, 8, QImage::Format_ARGB32);
    for (const auto& f : figures) {
        QPainter p(&scratch);
        f->Draw(p);
    }
    return figures;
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

FigureList PhysicsSet()
{
    FigureList set;
    const QSize sizes[] = {{240, 120}, {300, 110}, {360, 110}, {90, 360},
                           {160, 160}, {240, 80},  {90, 160},  {90, 160}};
    for (int k = 0; k < 8; ++k)
        set.push_back(Figure<PenNode_PhysicalFigure>(k, sizes[k].width(), sizes[k].height()));
    set.push_back(Figure<PenNode_PhyMovement>(0, 400, 400));
    return set;
}

FigureList ChemistrySet()
{
    FigureList set;
    for (int k = 0; k < PenNode_ChemicalFigure::kKindCount; ++k) {
        const bool wide = k == 11 || k == 29 || k == 30 || k == 36;
        const bool tall = k == 9 || k == 10 || k == 12 || k == 14 || k == 18 || k == 24 || k == 25;
        set.push_back(Figure<PenNode_ChemicalFigure>(k, wide ? 240 : 160, tall ? 260 : 160));
    }
    return set;
}

FigureList GeometrySet()
{
    const std::vector<std::vector<QPoint>> shapes = {{{0, 100}, {60, 0}, {120, 100}, {0, 100}},
                                                     {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
                                                     {{0, 60}, {40, 0}, {120, 0}, {80, 60}, {0, 60}}};
    return DrawnCurves(shapes, Color(255, 20, 40, 90), 3.0f);
}

// The default character with its strokes in writing order, so a double click plays one
// more stroke per tick from the first.
FigureList ChineseSet()
{
    CStrokeOrder record;
    std::vector<int> order(size_t(record.CountStrokes()));
    std::iota(order.begin(), order.end(), 1);
    record.SetOrder(std::move(order));
    auto stroke = std::make_unique<PenNode_Stroke>(record);
    stroke->SetColor(Color(0, 0, 0));
    stroke->SetBounds(RectLTRB(0, 0, 200, 200));
    FigureList set;
    set.push_back(std::move(stroke));
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: wb_figsetgen PROGRAM_FOLDER\n");
        return 2;
    }
    // The strokes of the Chinese set come from the program folder's stroke data, as the
    // programs read them.
    const QString program = QString::fromLocal8Bit(argv[1]);
    SetProgramFolderForTests(program);
    RegisterFigureKinds();
    ResetRememberedChemicalWidths();
    const QString folder = program + QStringLiteral("/ResLib/VirtualClassRes");
    QDir().mkpath(folder);

    FigureList physics = PhysicsSet();
    FigureList chemistry = ChemistrySet();
    bool ok = WriteSet(folder + QStringLiteral("/Physics.dat"), DrawnOnce(std::move(physics)));
    ok = WriteSet(folder + QStringLiteral("/Chemical.dat"), DrawnOnce(std::move(chemistry))) && ok;
    ok = WriteSet(folder + QStringLiteral("/Maths.dat"), MakeMathsFigureSet()) && ok;
    ok = WriteSet(folder + QStringLiteral("/Geometry.dat"), GeometrySet()) && ok;
    ok = WriteSet(folder + QStringLiteral("/Chinese.dat"), ChineseSet()) && ok;
    return ok ? 0 : 1;
}
