#pragma once
// A group: owns clones of several objects, draws them together and passes every
// transform, colour and alpha change on to them. Its bounds are the union of its
// children's; its own matrix is reset whenever they are recalculated, since the children
// carry the transforms.

#include "PenNode.h"

#include <vector>

class PenNode_Combination : public PenNode {
public:
    PenNode_Combination();
    PenNode_Combination(const PenNode_Combination& o);
    ~PenNode_Combination() override;

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    // The base selection without the link icon.
    void DrawSelection(QPainter& dc) override;
    // The base handles, also while hidden.
    int HitTestHandle(int x, int y) override;
    void Save(DataStream& ds) override;
    // Appends the stored children; an object of unknown kind fails the whole read.
    void Load(DataStream& ds) override;
    // Base ids, then 18 (a PenNode: a clone of it becomes the last child).
    void SetProperty(int id, const std::vector<void*>& args) override;
    // The bounds follow the children only.
    void SetBounds(const RectLTRB& rect) override;
    void SetAlpha(uint8_t alpha) override;
    void Translate(float dx, float dy) override;
    void ScaleAt(float sx, float sy, float cx, float cy) override;
    void RotateAt(float degrees, QPointF centre) override;
    void SetColor(Color c) override;

    // Appends a clone of the object (nothing for null).
    void AddChild(const PenNode* node);
    int GetChildCount() const { return int(children_.size()); }
    PenNode* GetChild(int i) const { return i >= 0 && i < int(children_.size()) ? children_[size_t(i)].get() : nullptr; }
    const std::vector<std::unique_ptr<PenNode>>& Children() const { return children_; }
    // Groups from this one down to its deepest member: 1 for a group of plain objects.
    int NestingDepth() const;
    // Hands the children over (dissolving the group) and leaves the group empty.
    std::vector<std::unique_ptr<PenNode>> TakeChildren();

private:
    std::vector<std::unique_ptr<PenNode>> children_;
};
