#pragma once
// A lesson whose later pages hold pictures large enough to be decoded on a worker after the
// open, and the gate that holds that worker before each picture: what a test sees while one
// is still to come is seen without any timing.

#include "RichDocument.h"
#include "decodegate.h"

#include "FileNode.h"
#include "LaterPictures.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QImage>
#include <QRandomGenerator>


namespace laterlesson {

// Over LaterPictures::kFromPixels: decoded on the worker.
constexpr int kW = 1100;
constexpr int kH = 1000;

// One colour below rows of noise, whose bytes make a record large enough to be copied
// ahead of the reader.
inline QImage Solid(QRgb colour)
{
    QImage picture(kW, kH, QImage::Format_RGB32);
    picture.fill(colour);
    QRandomGenerator noise(colour);
    for (int y = 0; y < kH / 3; ++y)
        noise.fillRange(reinterpret_cast<quint32*>(picture.scanLine(y)), kW);
    return picture.convertToFormat(QImage::Format_RGB32);
}

inline const QRgb kBackground = qRgb(20, 160, 60);
inline const QRgb kObject = qRgb(200, 40, 90);

// The colour each page shows in its middle once its pictures are in: a page of a stroke, a
// photo page, a page with a photo on it, and a page with the photo page's picture again
// (stored as a reference to its first record).
inline const QRgb kMiddles[] = {qRgb(255, 255, 255), kBackground, kObject, kBackground};

// Saves that lesson at 320 x 240, its first page current.
inline bool SaveLesson(const QString& path)
{
    struct Source : FileNode {
        Source()
        {
            Attach(this, this);
            CreateBackBuffer(QSize(320, 240));
        }
        void GetPageSize(int& w, int& h) override
        {
            w = 320;
            h = 240;
        }
    } source;
    source.NewPage(Color(255, 255, 255, 255));
    source.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
    if (!source.NewImagePage(Solid(kBackground)))
        return false;
    source.NewPage(Color(255, 255, 255, 255));
    auto object = CreatePenNode(PenNodeType::Image);
    const QImage picture = Solid(kObject);
    object->SetProperty(9, {const_cast<QImage*>(&picture)});
    richdoc::SetRect(*object, 0, 0, 320, 240);
    source.AddObjectToPage(std::move(object));
    const auto* background = static_cast<PageNode_Image*>(source.GetPage(1))->GetImage();
    source.NewPage(Color(255, 255, 255, 255));
    auto again = CreatePenNode(PenNodeType::Image);
    again->SetProperty(9, {const_cast<QImage*>(background)});
    richdoc::SetRect(*again, 0, 0, 320, 240);
    source.AddObjectToPage(std::move(again));
    source.SelectPage(0);
    return source.SaveFile(path);
}

using testsupport::DecodeGate;

} // namespace laterlesson
