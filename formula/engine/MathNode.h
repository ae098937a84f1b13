#pragma once
// A formula as a tree of boxes. Leaves carry the visible symbols; rows and the structured
// kinds derived from rows carry children with fixed roles. A tree is laid out from its
// root before it is drawn or hit-tested; every change needs a new layout.

#include "types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataStream;
class QPainter;
class CRowNode;

// The kind stored in every node and written in every node record.
enum MathNodeKind : int {
    kMathPlain = 0,
    kMathIdentifier = 1,
    kMathNumber = 2,
    kMathOperator = 3,
    kMathFraction = 4,      // numerator, denominator
    kMathSqrt = 5,          // radicand
    kMathRoot = 6,          // radicand, index
    kMathSub = 7,           // base, subscript
    kMathSup = 8,           // base, exponent
    kMathSubSup = 9,        // base, subscript, superscript
    kMathRow = 10,          // any number of children, left to right
    kMathFenced = 11,       // content; text = opening and closing fence
};

// Deepest nesting a stored tree may have; deeper records are refused as corrupt.
constexpr int kMaxMathNodeDepth = 128;

class CMathNode {
public:
    CMathNode();
    CMathNode(const CMathNode& other);
    CMathNode& operator=(const CMathNode&) = delete;
    virtual ~CMathNode();

    virtual std::unique_ptr<CMathNode> Clone() const;
    // Draws with the caller's painter, transform and settings.
    virtual void DrawTo(QPainter& painter) const;
    // Draws with anti-aliasing switched on for the duration.
    void Draw(QPainter& painter) const;
    // Only the left and top of the rectangle place the node. Stores and returns the rect.
    virtual RectLTRB Layout(const RectLTRB& rect);
    // The deepest node whose rect holds the point, or null.
    virtual CMathNode* HitTest(PointI point);
    virtual void Write(DataStream& stream) const;
    // Reads the node record; false on a truncated or impossible record.
    virtual bool Read(DataStream& stream, int depth = 0);
    virtual void Offset(int dx, int dy);
    virtual int IsLeaf() const { return 1; }
    virtual void SetLevel(int level);
    virtual bool Evaluate(double& out) const;
    virtual void SubstituteValues(const QStringList& values);
    virtual void CollectVariables(QStringList& names) const;
    virtual void PrepareResult() {}

    virtual CRowNode* AsRow() { return nullptr; }
    virtual const CRowNode* AsRow() const { return nullptr; }

    int GetKind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }
    const QString& GetText() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    const RectLTRB& GetRect() const { return rect_; }
    void SetRect(const RectLTRB& rect) { rect_ = rect; }
    int GetLevel() const { return level_; }

protected:
    explicit CMathNode(int kind);
    bool ReadFields(DataStream& stream);

    int kind_ = kMathPlain;
    QString text_;
    RectLTRB rect_;
    int level_ = 0;
};

class CIdentifierNode : public CMathNode {
public:
    CIdentifierNode() : CMathNode(kMathIdentifier) {}
    CIdentifierNode(const CIdentifierNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    bool Evaluate(double& out) const override;
};

class CNumberNode : public CMathNode {
public:
    CNumberNode() : CMathNode(kMathNumber) {}
    CNumberNode(const CNumberNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    bool Evaluate(double& out) const override;
};

class COperatorNode : public CMathNode {
public:
    COperatorNode() : CMathNode(kMathOperator) {}
    COperatorNode(const COperatorNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
};

class CRowNode : public CMathNode {
public:
    CRowNode() : CMathNode(kMathRow) {}
    CRowNode(const CRowNode& other);
    ~CRowNode() override;

    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    CMathNode* HitTest(PointI point) override;
    void Write(DataStream& stream) const override;
    bool Read(DataStream& stream, int depth = 0) override;
    void Offset(int dx, int dy) override;
    int IsLeaf() const override { return 0; }
    void SetLevel(int level) override;
    bool Evaluate(double& out) const override;
    void SubstituteValues(const QStringList& values) override;
    void CollectVariables(QStringList& names) const override;
    void PrepareResult() override;
    CRowNode* AsRow() override { return this; }
    const CRowNode* AsRow() const override { return this; }

    // Takes the node; a node whose text is the function-application sign U+2061 is dropped.
    void AddChild(std::unique_ptr<CMathNode> node);
    void RemoveAll();
    const std::vector<std::unique_ptr<CMathNode>>& Children() const { return children_; }
    int ChildCount() const { return int(children_.size()); }
    CMathNode* Child(int i) const { return children_[size_t(i)].get(); }

    // A copy holding only what a value is computed from: the children after the last
    // top-level "=" or "==" (all of them when there is none).
    std::unique_ptr<CRowNode> CloneExpression() const;

protected:
    explicit CRowNode(int kind) : CMathNode(kind) {}
    // The number of children the kind needs; -1 for any.
    virtual int RequiredChildren() const { return -1; }
    bool HasRequiredChildren() const;

    std::vector<std::unique_ptr<CMathNode>> children_;
};

class CFractionNode : public CRowNode {
public:
    CFractionNode() : CRowNode(kMathFraction) {}
    CFractionNode(const CFractionNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 2; }
};

class CSqrtNode : public CRowNode {
public:
    CSqrtNode() : CRowNode(kMathSqrt) {}
    CSqrtNode(const CSqrtNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 1; }
};

class CRootNode : public CRowNode {
public:
    CRootNode() : CRowNode(kMathRoot) {}
    CRootNode(const CRootNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    void SetLevel(int level) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 2; }
};

class CSubNode : public CRowNode {
public:
    CSubNode() : CRowNode(kMathSub) {}
    CSubNode(const CSubNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    void SetLevel(int level) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 2; }
};

class CSupNode : public CRowNode {
public:
    CSupNode() : CRowNode(kMathSup) {}
    CSupNode(const CSupNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    void SetLevel(int level) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 2; }
};

class CSubSupNode : public CRowNode {
public:
    CSubSupNode() : CRowNode(kMathSubSup) {}
    CSubSupNode(const CSubSupNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    void SetLevel(int level) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 3; }
};

class CFencedNode : public CRowNode {
public:
    CFencedNode() : CRowNode(kMathFenced) {}
    CFencedNode(const CFencedNode&) = default;
    std::unique_ptr<CMathNode> Clone() const override;
    void DrawTo(QPainter& painter) const override;
    RectLTRB Layout(const RectLTRB& rect) override;
    bool Evaluate(double& out) const override;

protected:
    int RequiredChildren() const override { return 1; }
};

// A new node of the kind with default fields; null outside 0..11.
std::unique_ptr<CMathNode> CreateMathNode(int kind);
// Reads a kind, then the node record of that kind (which must repeat the kind).
std::unique_ptr<CMathNode> ReadMathNode(DataStream& stream, int depth = 0);
