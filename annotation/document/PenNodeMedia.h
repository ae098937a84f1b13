#pragma once
// Objects that stand for a file: media (PenNode_Media) and office documents
// (PenNode_File). Drawn as a blue frame with the file's name; the play handle asks the
// host to open the file over the object. The file itself travels inside the document.

#include "PenNode.h"

class PenNode_Media : public PenNode {
public:
    // The play handle: a 40-pixel square on the centre.
    static constexpr int kPlayHandle = 6;
    static constexpr int kPlayHandleSize = 40;

    PenNode_Media();
    PenNode_Media(const PenNode_Media& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    // Frame, menu, scale and link handles, play icon; no rotate handle.
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void OnHandleClick(int code) override;
    // Moves and scales only: media cannot be turned by its handles.
    void DragHandle(int x1, int y1, int x2, int y2) override;
    void Save(DataStream& ds) override;
    // The embedded file is written to a private temporary folder; the path becomes it.
    void Load(DataStream& ds) override;
    // Base ids, then 17 (a QString: the file's path).
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;

    const QString& GetPath() const { return path_; }
    void SetPath(const QString& p) { path_ = p; }
    // The outline drawn for the object (frame and name), after the matrix.
    QPainterPath FramePath() const;

protected:
    QString path_;
};

class PenNode_File : public PenNode_Media {
public:
    PenNode_File();
    PenNode_File(const PenNode_File&) = default;
    std::unique_ptr<PenNode> Clone() const override;
};
