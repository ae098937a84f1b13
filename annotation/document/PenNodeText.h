#pragma once
// One string in a font at an anchor point (the first point). Also the base of the
// pinyin-annotated text, which reuses its fields, record and properties 10 to 12.

#include "PenNode.h"

class PenNode_Text : public PenNode {
public:
    PenNode_Text();
    PenNode_Text(const PenNode_Text& o);
    ~PenNode_Text() override;

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    // From the anchor and the measured text: (x - 5, y - 5, width + 10, height + 10).
    void RecalcBounds() override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Base ids, then 10 (a QString: the text), 11 (a FontSpec: a copy is kept) and 12
    // (a PointI: the anchor).
    void SetProperty(int id, const std::vector<void*>& args) override;

    QString GetText() const { return text_; }
    void SetText(const QString& t) { text_ = t; }
    const FontSpec* GetFont() const { return font_.get(); }

protected:
    // The text in its font and colour from the bounds' top left, inset 5; the painter is in
    // the object's own coordinates.
    void DrawPlainText(QPainter& dc) const;
    std::unique_ptr<FontSpec> font_;
    QString text_;
};
