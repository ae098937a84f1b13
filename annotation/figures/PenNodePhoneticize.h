#pragma once
// A text shown with pinyin over its Chinese characters: a text object holding the picture
// its owner rendered when it was made. Without a picture it draws as its text.

#include "PenNodeText.h"

#include <QImage>

#include <memory>

class PenNode_Phoneticize : public PenNode_Text {
public:
    PenNode_Phoneticize();
    // Takes the text object's fields and asks its owner for the picture.
    explicit PenNode_Phoneticize(const PenNode_Text& text);
    PenNode_Phoneticize(const PenNode_Phoneticize& other);
    ~PenNode_Phoneticize() override;

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Its picture is made once; the text beneath changes as a text object's does.
    bool KeptInPagePicture() const override { return true; }

    const QImage* GetImage() const { return image_.get(); }
    // The size the picture is asked for: the first character's height in the font, else 40.
    int RenderSize() const;

private:
    std::unique_ptr<QImage> image_;
};
