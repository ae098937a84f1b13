#pragma once
// A stroke source of rectangles for tests: every character has `count` strokes; the first
// two overlap around (60, 30). An empty character has none.

#include "StrokeGlyphs.h"

#include <QPainterPath>

class FakeStrokes : public IStrokeSource {
public:
    explicit FakeStrokes(int count = 3) : count_(count) {}
    StrokeList Strokes(const QString& character) const override
    {
        if (character.isEmpty())
            return {};
        const QRectF rects[] = {{20, 20, 100, 40}, {50, 0, 30, 200}, {20, 150, 160, 20},
                                {150, 20, 20, 100}, {100, 100, 20, 20}};
        StrokeList strokes;
        for (int i = 0; i < count_; ++i) {
            QPainterPath p;
            p.addRect(rects[i % 5]);
            strokes.push_back(p);
        }
        return strokes;
    }

private:
    int count_;
};
