#pragma once
// Helpers shared by the formula program's tests: a scripted math input panel, an owner
// that counts redraws, and readable dumps of formula trees.

#include "FormulaRecord.h"
#include "MathEvent.h"
#include "MathInputPanel.h"
#include "MathNode.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace formavia_test {

// Counts what the parts ask of their owner.
struct CountingOwner : IMathEvent {
    int redraws = 0;
    std::vector<int> keys;
    void OnRedraw() override { ++redraws; }
    void OnKey(int key) override { keys.push_back(key); }
};

// What the scripted panels of one test saw, kept beyond the panels' lifetime.
struct PanelLog {
    int created = 0;
    int shows = 0;
    int hides = 0;
    int advises = 0;
    int unadvises = 0;
    QRect position;
    QWidget* owner = nullptr;
    bool failCreate = false;
    bool failAdvise = false;
    IMathInputControlEvents* sink = nullptr;
};

// A panel that does what a test tells it and delivers events to its sink on demand.
class FakeMathInputPanel : public IMathInputControl {
public:
    explicit FakeMathInputPanel(PanelLog& log) : log_(log) {}
    bool SetPosition(int l, int t, int r, int b) override
    {
        log_.position = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
        return true;
    }
    bool SetOwnerWindow(QWidget* owner) override
    {
        log_.owner = owner;
        return true;
    }
    bool Advise(IMathInputControlEvents* sink, uint32_t& cookie) override
    {
        ++log_.advises;
        if (log_.failAdvise)
            return false;
        log_.sink = sink;
        cookie = 7;
        return true;
    }
    bool Unadvise(uint32_t) override
    {
        ++log_.unadvises;
        log_.sink = nullptr;
        return true;
    }
    bool Show() override
    {
        ++log_.shows;
        return true;
    }
    bool Hide() override
    {
        ++log_.hides;
        return true;
    }

private:
    PanelLog& log_;
};

inline MathInputControlFactory FakePanelFactory(PanelLog& log)
{
    return [&log]() -> std::unique_ptr<IMathInputControl> {
        if (log.failCreate)
            return nullptr;
        ++log.created;
        return std::make_unique<FakeMathInputPanel>(log);
    };
}

// "kind:text" of every node, depth first, with the rects when asked.
QString DumpTree(const CMathNode* node, bool withRects = false);
// A record of typed linear text, not laid out; null root when the text is refused.
std::unique_ptr<FormulaRecord> RecordFromLinear(const QString& text);
// The first leaf whose text is the given one, depth first.
CMathNode* FindLeaf(CMathNode* node, const QString& text);

// Pixels of a colour inside an area.
int CountPixels(const QImage& image, const QRect& area, QRgb colour);
bool SameRgb(QRgb a, QRgb b);

} // namespace formavia_test
