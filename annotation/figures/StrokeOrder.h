#pragma once
// The record of a stroke-order object: one character, its colour, its strokes (closed
// outlines in a 200 x 200 box) and the teaching order picked in the stroke dialog.

#include "DocumentServices.h"
#include "StrokeGlyphs.h"
#include "types.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class DataStream;

class CStrokeOrder : public IStrokeOrder {
public:
    static constexpr int kImageSize = 200;
    static constexpr Color kDefaultColor{255, 0, 255, 0};

    CStrokeOrder();
    CStrokeOrder(const CStrokeOrder& other) = default;
    CStrokeOrder& operator=(const CStrokeOrder&) = delete;

    std::unique_ptr<IStrokeOrder> Clone() const override;
    std::unique_ptr<CStrokeOrder> CloneRecord() const { return std::make_unique<CStrokeOrder>(*this); }

    // Keeps the first character (empty stays empty) and takes its strokes from the source.
    void SetCharacter(const QString& text) override;
    QString GetCharacter() const override { return character_; }
    int CountStrokes() const override { return strokeCount_; }
    // Width and height of the strokes' bounds, each plus 30, truncated.
    QSize GetSize() const;
    bool ResetOrder() override;
    // Clears the order and the labels and takes the strokes afresh.
    void Reset() override;

    // 200 x 200 pictures, transparent where nothing is drawn.
    std::unique_ptr<QImage> DrawAll() const override;
    // The strokes named by order[0..k] (without an order, the first k + 1 strokes); null when
    // k is not below the stroke count and the order's length.
    std::unique_ptr<QImage> DrawUpTo(int k) const override;
    // Picks the first stroke under (x, y) not yet in the order, appends it and returns a
    // picture of it in red with its label; 0 and an empty picture when none.
    int HitStroke(std::unique_ptr<QImage>& out, int x, int y) override;

    void Save(DataStream& ds) const;
    // False (and the stream failed) when the record does not read whole.
    bool Load(DataStream& ds);

    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    const std::vector<int>& GetOrder() const { return order_; }
    void SetOrder(std::vector<int> order) { order_ = std::move(order); }
    int GetNextLabel() const { return nextLabel_; }
    const StrokeList& Strokes() const { return strokes_; }

private:
    void BuildGlyphPath();
    // The stroke numbered entry (1-based), or null for any other entry.
    const QPainterPath* StrokeAt(int entry) const;
    std::unique_ptr<QImage> NewImage() const;

    int strokeCount_ = 0;
    QString character_;
    Color color_ = kDefaultColor;
    StrokeList strokes_;
    std::vector<int> order_;
    int nextLabel_ = 1;
};
