#pragma once
// A document with a stand-in window for the object commands: it counts redraws and page
// changes, keeps what is shown, answers the insert dialogs from a script, and describes
// the current page in one line so command tables read well.

#include "FileNode.h"
#include "PenNodeCombination.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class EditDoc : public FileNode {
public:
    EditDoc()
    {
        Attach(this, this);
        CreateBackBuffer(QSize(pageW, pageH));
    }

    void GetPageSize(int& w, int& h) override { w = pageW; h = pageH; }
    bool HasWindow() const override { return true; }
    void Redraw() override
    {
        ++redraws;
        FileNode::Redraw();
    }
    void ShowOnWindow(const QImage& picture, const QRect& rect, bool layered) override
    {
        shown.push_back({rect, layered});
        lastShown = picture.copy(rect);
    }
    void DrawOnWindow(const QImage& picture, QPoint at) override { drawn.push_back(QRect(at, picture.size())); }
    void OnPageChanged() override { ++pageChanges; }
    int ShowMessage(const QString& text, int buttons) override
    {
        (void)buttons;
        messages.push_back(text);
        return AnswerOk;
    }
    QStringList AskObjectFiles(const QString& folder, const QString& filter) override
    {
        askedFolders.push_back(folder);
        askedFilters.push_back(filter);
        if (answers.empty())
            return {};
        QStringList a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList AskBackgroundFiles(const QString&, const QString&) override { return backgroundFiles; }
    void RenderSelectedLayer() override
    {
        ++selectedLayers;
        FileNode::RenderSelectedLayer();
    }
    void RenderStaticLayer() override
    {
        ++staticLayers;
        FileNode::RenderStaticLayer();
    }

    PageNode* Page() const { return GetPage(GetCurrentIndex()); }
    PenNode* At(int i) const { return Page()->Objects()[size_t(i)].get(); }
    int Count() const { return int(Page()->Objects().size()); }
    PenNode* Add(std::unique_ptr<PenNode> n)
    {
        PenNode* raw = n.get();
        Page()->AddObject(std::move(n));
        return raw;
    }

    struct ShownRect {
        QRect rect;
        bool layered;
    };
    int pageW = 640;
    int pageH = 480;
    int redraws = 0;
    int pageChanges = 0;
    int selectedLayers = 0;
    int staticLayers = 0;
    std::vector<ShownRect> shown;
    std::vector<QRect> drawn;
    QImage lastShown;
    std::deque<QStringList> answers;
    QStringList askedFolders;
    QStringList askedFilters;
    QStringList backgroundFiles;
    QStringList messages;
};

// Waits on the calling thread until done() holds, a few seconds at most (a window that
// does not answer fails instead of hanging).
template <typename F>
bool WaitFor(F done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QThread::msleep(2);
    return done();
}

// A straight stroke of two points.
inline std::unique_ptr<PenNode> Bar(int tag, int x1, int y1, int x2, int y2)
{
    std::unique_ptr<PenNode> n = CreatePenNode(tag);
    n->AddPointXY(x1, y1, 1, 0);
    n->AddPointXY(x2, y2, 1, 0);
    n->RecalcBounds();
    return n;
}

// One object: its letter (A, B, C... by the x of its first point: 100, 300, 500...),
// "(X,Y)" of its transformed bounds, then * selected, L locked, h / v mirrored. A group
// is G[members].
inline std::string Describe(const PenNode* n)
{
    if (n->GetType() == PenNodeType::Combination) {
        std::string s = "G[";
        const auto* g = static_cast<const PenNode_Combination*>(n);
        for (int i = 0; i < g->GetChildCount(); ++i)
            s += (i ? " " : "") + Describe(g->GetChild(i));
        s += "]";
        if (n->GetState() == StateSelected)
            s += "*";
        return s;
    }
    std::string s(1, n->GetPoints().empty() ? '?' : char('A' + (n->GetPoints()[0].x - 100) / 200));
    RectXYWH b;
    n->GetTransformedBounds(b);
    s += "(" + std::to_string(b.X) + "," + std::to_string(b.Y) + ")";
    if (n->GetState() == StateSelected)
        s += "*";
    if (n->GetLock())
        s += "L";
    float m[6];
    n->GetMatrix().GetElements(m);
    if (m[0] < 0)
        s += "h";
    if (m[3] < 0)
        s += "v";
    return s;
}

inline std::string Describe(const PageNode* page)
{
    std::string s;
    for (const auto& o : page->Objects())
        s += (s.empty() ? "" : " ") + Describe(o.get());
    return s;
}

// The document saved to a file and opened in a new document.
inline std::unique_ptr<EditDoc> SavedAndOpened(EditDoc& doc)
{
    const QString path = testsupport::scratchDir() + QStringLiteral("/doc.inkd");
    if (!doc.SaveFile(path))
        return nullptr;
    auto opened = std::make_unique<EditDoc>();
    if (!opened->LoadFile(path))
        return nullptr;
    return opened;
}

// A stroke drawn with the current tool at height 300 from x, as the pen draws it.
inline void DrawStroke(EditDoc& doc, int x)
{
    std::unique_ptr<PenNode> stroke;
    doc.BeginObject(stroke, 0);
    ASSERT_NE(stroke, nullptr);
    for (int i = 0; i < 5; ++i)
        doc.TrackObject(stroke, PointI{x + 20 * i, 300}, 0);
    doc.AddObjectToPage(std::move(stroke));
}
