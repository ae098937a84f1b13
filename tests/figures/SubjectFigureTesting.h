#pragma once
// Shared by the subject figure suites: records as bytes, drawing into a white picture,
// and an owner that records what the objects report.

#include "DataStream.h"
#include "FigureKinds.h"
#include "PenNode.h"
#include "PenNodeFactory.h"
#include "testsupport.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <map>
#include <memory>

namespace subjecttest {

inline QByteArray Record(PenNode& node)
{
    DataStream ds;
    SavePenNode(ds, &node);
    return ds.ToByteArray();
}

inline std::unique_ptr<PenNode> Reload(const QByteArray& bytes)
{
    DataStream in(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    auto node = LoadPenNode(in);
    return in.Failed() ? nullptr : std::move(node);
}

inline QImage Render(PenNode& node, QSize size = QSize(600, 600))
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    node.Draw(p);
    return img;
}

inline bool IsWhite(QRgb c)
{
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// The liquid blended over white: alpha 80 of (0, 200, 150).
inline bool IsLiquid(QRgb c)
{
    return qRed(c) > 160 && qRed(c) < 190 && qGreen(c) > 225 && qBlue(c) > 200 && qBlue(c) < 230;
}

struct Owner : IPenEventHandler {
    int redraws = 0;
    std::vector<int> running;
    void Redraw() override { ++redraws; }
    void SetMotionRunning(int r) override { running.push_back(r); }
};

} // namespace subjecttest
