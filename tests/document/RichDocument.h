/*
 * Builds documents with every page and object kind for round-trip, file-table, fuzz and benchmark
 * tests. Picture makes a checker image, SetRect and SetInt pass a value's address to SetProperty,
 * and Freehand makes strokes whose points and ticks are fixed by their index. EveryObject writes a
 * media file into the given folder and returns one object of each kind; Fill spreads these over
 * four pages and records the first. FillStrokes builds plain stroke pages.
 */
#pragma once
// A document holding a page of every kind and an object of every kind built so far, with
// a recording, for round trips, hostile-file tables, fuzz seeds and benchmarks.

#include "FileNode.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace richdoc {

inline QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    return img;
}

inline void SetRect(PenNode& n, int l, int t, int r, int b)
{
    RectLTRB rect(l, t, r, b);
    // Property 15 takes the rectangle by address.
    n.SetProperty(15, {&rect});
}

inline void SetInt(PenNode& n, int id, int v)
{
    n.SetProperty(id, {&v});
}

inline std::unique_ptr<PenNode> Freehand(int tag, int x0, int y0, int points)
{
    std::unique_ptr<PenNode> n = CreatePenNode(tag);
    for (int i = 0; i < points; ++i)
        n->AddPointXY(x0 + 7 * i, y0 + ((i * 13) % 40), 1, 1000 + 16 * i);
    n->RecalcBounds();
    return n;
}

// Every object kind the factory knows today; `folder` holds files to embed.
inline std::vector<std::unique_ptr<PenNode>> EveryObject(const QString& folder)
{
    std::vector<std::unique_ptr<PenNode>> out;
    const QImage pattern = Picture(8, 8);
    // Each tag is shifted 3*tag to the right so the strokes don't coincide exactly.
    for (int tag : {0, 1, 2, 3, 4, 5, 6, 7, 31}) {
        auto n = Freehand(tag, 10 + 3 * tag, 20, 6);
        // The same pattern goes in as property 5 for Object and property 6 for Texture.
        if (tag == PenNodeType::Object)
            n->SetProperty(5, {const_cast<QImage*>(&pattern)});
        if (tag == PenNodeType::Texture)
            n->SetProperty(6, {const_cast<QImage*>(&pattern)});
        out.push_back(std::move(n));
    }
    {
        auto n = CreatePenNode(PenNodeType::Line);
        n->AddPointXY(100, 100, 1, 1);
        n->AddPointXY(200, 150, 1, 2);
        n->RecalcBounds();
        out.push_back(std::move(n));
    }
    for (int tag : {int(PenNodeType::TriFigure), int(PenNodeType::FixFigure), int(PenNodeType::ArcAndAngle)}) {
        auto n = CreatePenNode(tag);
        // Figures get property 13 set to 1 and a 100x70 rectangle rather than points.
        SetInt(*n, 13, 1);
        SetRect(*n, 10, 20, 110, 90);
        out.push_back(std::move(n));
    }
    {
        auto n = CreatePenNode(PenNodeType::Image);
        n->SetProperty(9, {const_cast<QImage*>(&pattern)});
        SetRect(*n, 0, 0, 80, 40);
        out.push_back(std::move(n));
    }
    {
        auto n = CreatePenNode(PenNodeType::Text);
        // The text holds non-ASCII characters.
        QString text = QStringLiteral("a\u00e9\u4e2d");
        n->SetProperty(10, {&text});
        out.push_back(std::move(n));
    }
    const QString media = folder + "/lesson.swf";
    {
        QFile f(media);
        // If the file can't be opened nothing is written, yet both media objects below still get
        // its path.
        if (f.open(QIODevice::WriteOnly))
            f.write("FWS\x01 media bytes");
    }
    for (int tag : {int(PenNodeType::Media), int(PenNodeType::File)}) {
        auto n = CreatePenNode(tag);
        QString path = media;
        n->SetProperty(17, {&path});
        SetRect(*n, 10, 10, 210, 110);
        out.push_back(std::move(n));
    }
    {
        auto n = std::make_unique<PenNode_Cover>();
        n->SetProperty(6, {const_cast<QImage*>(&pattern)});
        SetRect(*n, 0, 0, 12, 6);
        // Built only after pattern and rectangle are set.
        n->BuildCoverImage();
        out.push_back(std::move(n));
    }
    {
        auto line = CreatePenNode(PenNodeType::Line);
        line->AddPointXY(0, 0, 1, 1);
        line->AddPointXY(10, 0, 1, 1);
        auto group = std::make_unique<PenNode_Combination>();
        group->AddChild(line.get());
        out.push_back(std::move(group));
    }
    return out;
}

// Pages of kinds 0 to 3 with every object spread over them, a link sound on one page, an
// animation step on another, and a recording of a page and two strokes.
inline void Fill(FileNode& doc, const QString& folder)
{
    doc.NewPage(Color(255, 250, 240, 230));
    doc.StartRecording();
    auto objects = EveryObject(folder);
    // EveryObject returns 19 objects, so half is 9: the nine freehand strokes go on page 0 and the
    // other ten on page 1.
    const size_t half = objects.size() / 2;
    for (size_t i = 0; i < half; ++i)
        doc.AddObjectToPage(std::move(objects[i]));
    // The transition effect and link sound are set inside the recording, before StopRecorder.
    doc.GetCurrentPage()->SetTransitionEffect(4);
    doc.GetCurrentPage()->SetLinkSound(folder + "/lesson.swf");
    doc.StopRecorder();

    doc.NewImagePage(QString());
    const QImage background = Picture(16, 12);
    static_cast<PageNode_Image*>(doc.GetCurrentPage())->SetImage(&background);
    for (size_t i = half; i < objects.size(); ++i)
        doc.AddObjectToPage(std::move(objects[i]));
    // Object 0 is selected only while the animation step is added, then set back to normal.
    doc.GetCurrentPage()->Objects()[0]->SetState(StateSelected);
    doc.GetCurrentPage()->AddAnimationStep(3);
    doc.GetCurrentPage()->Objects()[0]->SetState(StateNormal);

    doc.NewScreenPage();
    // The screen page is given the same 16x12 background.
    static_cast<PageNode_Image*>(doc.GetCurrentPage())->SetImage(&background);
    doc.AddObjectToPage(Freehand(1, 5, 5, 4));
    doc.NewTransparentPage();
    doc.AddObjectToPage(Freehand(3, 50, 5, 4));
    // Leaves the image page current.
    doc.SelectPage(1);
    // As on screen: drawing settles what objects derive when drawn (the brush alpha).
    QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
    // Every page draws into one 64x48 canvas that is then discarded; only what drawing settles in
    // the objects is kept.
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        QPainter p(&canvas);
        doc.GetPage(i)->Draw(p);
    }
}

// Plain pages of strokes (benchmarks).
inline void FillStrokes(FileNode& doc, int pages, int strokesPerPage, int pointsPerStroke)
{
    for (int p = 0; p < pages; ++p) {
        doc.NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < strokesPerPage; ++s)
            doc.AddObjectToPage(Freehand(1, (s * 37) % 1800, (s * 53) % 1000, pointsPerStroke));
    }
}

} // namespace richdoc
