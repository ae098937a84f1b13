#pragma once
// Small helpers shared by the figure tests: property calls as the document makes them,
// test images, a recording owner and record round trips.

#include "../document_objects/RecordBuilder.h"
#include "../document_objects/TestHost.h"

#include "DataStream.h"
#include "PenNodeFactory.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

namespace figtest {

inline void SetRect(PenNode& n, int l, int t, int r, int b)
{
    RectLTRB rect(l, t, r, b);
    n.SetProperty(15, {&rect});
}

inline void SetInt(PenNode& n, int id, int v)
{
    n.SetProperty(id, {&v});
}

// A two-colour checkerboard of 4-pixel squares.
inline QImage Checker(int w, int h, QRgb a = qRgb(200, 30, 30), QRgb b = qRgb(30, 30, 200))
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x / 4 + y / 4) % 2) ? a : b);
    return img;
}

inline QImage Canvas(int w = 400, int h = 300)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

inline void DrawOn(QImage& canvas, PenNode& n)
{
    QPainter p(&canvas);
    n.Draw(p);
}

inline bool IsWhite(const QImage& img, int x, int y)
{
    return img.pixel(x, y) == qRgb(255, 255, 255);
}

// Pixels differing from white inside a rectangle.
inline int InkIn(const QImage& img, QRect r)
{
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

inline QByteArray SavedBytes(PenNode* n)
{
    return SaveBytes([&](DataStream& ds) { SavePenNode(ds, n); });
}

inline std::unique_ptr<PenNode> Reload(const QByteArray& bytes)
{
    auto in = StreamOf(bytes);
    auto n = LoadPenNode(*in);
    if (n && (in->Failed() || in->GetPosition() != in->GetLength()))
        return nullptr;
    return n;
}

inline std::string Hex(const QByteArray& b)
{
    return testsupport::hex(b).toStdString();
}

} // namespace figtest
