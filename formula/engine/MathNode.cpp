/*
 * Holds the formula tree: every node has a kind, text, rect and level, and row nodes own their
 * children and pass hit tests, offsets, levels, clones and stream reads and writes down the tree.
 * Copies are deep because each class overrides Clone and a row clones child by child. A node's
 * stream record is its kind, text, rect and level, and a row adds a child count and each child
 * prefixed by its kind. ReadMathNode uses that prefix to pick the class through CreateMathNode,
 * then the node reads its record under a depth limit and size checks.
 */
#include "MathNode.h"

#include "DataStream.h"

#include <QPainter>

#include <limits>

namespace {

// Coordinates a stored rect may hold; anything beyond is no laid-out formula.
constexpr int32_t kMaxStoredCoordinate = 1 << 24;
// The smallest stored node record: kind, empty text, rect and level.
constexpr int kMinNodeRecord = 4 + 4 + 16 + 4;

// Saturates instead of overflowing, so a level already at the int maximum stays there.
int nextLevel(int level)
{
    return level < std::numeric_limits<int>::max() ? level + 1 : level;
}

bool validCoordinate(int32_t v)
{
    return v >= -kMaxStoredCoordinate && v <= kMaxStoredCoordinate;
}

} // namespace

// ---- CMathNode ---------------------------------------------------------------------------

CMathNode::CMathNode() = default;
CMathNode::CMathNode(int kind) : kind_(kind) {}
// Copies the node's own fields only; CRowNode's copy constructor adds the children by cloning
// each.
CMathNode::CMathNode(const CMathNode& other)
    : kind_(other.kind_), text_(other.text_), rect_(other.rect_), level_(other.level_)
{
}
CMathNode::~CMathNode() = default;

std::unique_ptr<CMathNode> CMathNode::Clone() const
{
    return std::make_unique<CMathNode>(*this);
}

void CMathNode::Draw(QPainter& painter) const
{
    // Save and restore keep the antialiasing hints, and whatever DrawTo changes, from reaching the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawTo(painter);
    painter.restore();
}

CMathNode* CMathNode::HitTest(PointI point)
{
    return rect_.PtInRect(point) ? this : nullptr;
}

void CMathNode::Offset(int dx, int dy)
{
    rect_.OffsetRect(dx, dy);
}

void CMathNode::SetLevel(int level)
{
    level_ = level;
}

void CMathNode::Write(DataStream& stream) const
{
    stream.WriteInt(kind_);
    stream.WriteString(text_);
    stream.WriteInt(rect_.left);
    stream.WriteInt(rect_.top);
    stream.WriteInt(rect_.right);
    stream.WriteInt(rect_.bottom);
    stream.WriteInt(level_);
}

bool CMathNode::ReadFields(DataStream& stream)
{
    // Fields are read into locals and checked before any member changes, so a failed or
    // out-of-range read leaves the node as it was.
    int32_t kind = 0, l = 0, t = 0, r = 0, b = 0, level = 0;
    QString text;
    stream.ReadInt(kind).ReadString(text).ReadInt(l).ReadInt(t).ReadInt(r).ReadInt(b).ReadInt(level);
    if (stream.Failed())
        return false;
    // Only the rect is range-checked here; ReadMathNode compares the kind with the class it made.
    if (!validCoordinate(l) || !validCoordinate(t) || !validCoordinate(r) || !validCoordinate(b))
        return false;
    kind_ = kind;
    text_ = text;
    rect_ = {l, t, r, b};
    level_ = level;
    return true;
}

bool CMathNode::Read(DataStream& stream, int depth)
{
    // Rows pass depth + 1 to each child, so this limit bounds how far a stored tree may nest.
    if (depth > kMaxMathNodeDepth)
        return false;
    return ReadFields(stream);
}

std::unique_ptr<CMathNode> CIdentifierNode::Clone() const { return std::make_unique<CIdentifierNode>(*this); }
std::unique_ptr<CMathNode> CNumberNode::Clone() const { return std::make_unique<CNumberNode>(*this); }
std::unique_ptr<CMathNode> COperatorNode::Clone() const { return std::make_unique<COperatorNode>(*this); }

// ---- CRowNode ----------------------------------------------------------------------------

CRowNode::CRowNode(const CRowNode& other) : CMathNode(other)
{
    // Clone keeps each child's class, so the copy owns a separate tree of the same kinds.
    children_.reserve(other.children_.size());
    for (const auto& c : other.children_)
        children_.push_back(c->Clone());
}

CRowNode::~CRowNode() = default;

std::unique_ptr<CMathNode> CRowNode::Clone() const { return std::make_unique<CRowNode>(*this); }
std::unique_ptr<CMathNode> CFractionNode::Clone() const { return std::make_unique<CFractionNode>(*this); }
std::unique_ptr<CMathNode> CSqrtNode::Clone() const { return std::make_unique<CSqrtNode>(*this); }
std::unique_ptr<CMathNode> CRootNode::Clone() const { return std::make_unique<CRootNode>(*this); }
std::unique_ptr<CMathNode> CSubNode::Clone() const { return std::make_unique<CSubNode>(*this); }
std::unique_ptr<CMathNode> CSupNode::Clone() const { return std::make_unique<CSupNode>(*this); }
std::unique_ptr<CMathNode> CSubSupNode::Clone() const { return std::make_unique<CSubSupNode>(*this); }
std::unique_ptr<CMathNode> CFencedNode::Clone() const { return std::make_unique<CFencedNode>(*this); }

void CRowNode::AddChild(std::unique_ptr<CMathNode> node)
{
    if (!node)
        return;
    if (node->GetText() == QString(QChar(0x2061)))
        return;   // function application: an invisible mark, never a box of its own
    children_.push_back(std::move(node));
}

void CRowNode::RemoveAll()
{
    children_.clear();
}

bool CRowNode::HasRequiredChildren() const
{
    // A negative requirement lets the kind take any number of children; otherwise the count must
    // match exactly.
    const int need = RequiredChildren();
    return need < 0 || ChildCount() == need;
}

CMathNode* CRowNode::HitTest(PointI point)
{
    // Children are tried in order, each searching its own subtree, so the first hit is the deepest
    // node there; the row answers only where no child does.
    for (const auto& c : children_) {
        if (CMathNode* hit = c->HitTest(point))
            return hit;
    }
    return rect_.PtInRect(point) ? this : nullptr;
}

void CRowNode::Offset(int dx, int dy)
{
    for (const auto& c : children_)
        c->Offset(dx, dy);
    rect_.OffsetRect(dx, dy);
}

void CRowNode::SetLevel(int level)
{
    level_ = level;
    for (const auto& c : children_)
        c->SetLevel(level);
}

// Radicand and base keep the level; the index or script is one size smaller.
void CRootNode::SetLevel(int level)
{
    if (ChildCount() > 0)
        children_[0]->SetLevel(level);
    if (ChildCount() > 1)
        children_[1]->SetLevel(nextLevel(level));
}

void CSubNode::SetLevel(int level)
{
    if (ChildCount() > 0)
        children_[0]->SetLevel(level);
    if (ChildCount() > 1)
        children_[1]->SetLevel(nextLevel(level));
}

void CSupNode::SetLevel(int level)
{
    if (ChildCount() > 0)
        children_[0]->SetLevel(level);
    if (ChildCount() > 1)
        children_[1]->SetLevel(nextLevel(level));
}

void CSubSupNode::SetLevel(int level)
{
    // The base keeps the level; children 1 and 2, the scripts, go one level down; any child past
    // those is left untouched.
    if (ChildCount() > 0)
        children_[0]->SetLevel(level);
    for (int i = 1; i < ChildCount() && i < 3; ++i)
        children_[size_t(i)]->SetLevel(nextLevel(level));
}

void CRowNode::Write(DataStream& stream) const
{
    CMathNode::Write(stream);
    // Each child is written as its kind and then its full record, which repeats the kind;
    // ReadMathNode reads the first to choose the class and checks it against the second.
    stream.WriteInt(int32_t(children_.size()));
    for (const auto& c : children_) {
        stream.WriteInt(c->GetKind());
        c->Write(stream);
    }
}

bool CRowNode::Read(DataStream& stream, int depth)
{
    // Cleared first so a reused node, or one whose read fails, keeps no children from before.
    RemoveAll();
    if (depth > kMaxMathNodeDepth || !ReadFields(stream))
        return false;
    int32_t count = 0;
    stream.ReadInt(count);
    if (stream.Failed() || count < 0)
        return false;
    // Each child takes at least its kind and a minimal record.
    const int remaining = stream.GetLength() - stream.GetPosition();
    // With 4 bytes of kind and a 28-byte minimal record, each child needs 32 bytes: 100 bytes left
    // allow at most 3, and a larger count fails before reserve allocates.
    if (count > remaining / (4 + kMinNodeRecord))
        return false;
    children_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CMathNode> child = ReadMathNode(stream, depth + 1);
        if (!child) {
            RemoveAll();
            return false;
        }
        children_.push_back(std::move(child));   // stored trees are taken as they are
    }
    return true;
}

std::unique_ptr<CRowNode> CRowNode::CloneExpression() const
{
    std::unique_ptr<CMathNode> copy = Clone();
    std::unique_ptr<CRowNode> row(static_cast<CRowNode*>(copy.release()));
    // The last "=" or "==" operator and all before it are erased: x = 2 + 3 keeps 2 + 3, a = b = 4
    // keeps 4, a row without one is kept whole, and one ending in "=" becomes empty.
    int lastEquals = -1;
    for (int i = 0; i < row->ChildCount(); ++i) {
        const CMathNode* c = row->Child(i);
        if (c->GetKind() == kMathOperator
            && (c->GetText() == QLatin1String("=") || c->GetText() == QLatin1String("==")))
            lastEquals = i;
    }
    if (lastEquals >= 0)
        row->children_.erase(row->children_.begin(), row->children_.begin() + lastEquals + 1);
    return row;
}

// ---- factory and stream ------------------------------------------------------------------

std::unique_ptr<CMathNode> CreateMathNode(int kind)
{
    // Every kind the import table names has a case here, plus kMathPlain; any other value, such as
    // an unknown kind read from a stream, gives null.
    switch (kind) {
    case kMathPlain: return std::make_unique<CMathNode>();
    case kMathIdentifier: return std::make_unique<CIdentifierNode>();
    case kMathNumber: return std::make_unique<CNumberNode>();
    case kMathOperator: return std::make_unique<COperatorNode>();
    case kMathFraction: return std::make_unique<CFractionNode>();
    case kMathSqrt: return std::make_unique<CSqrtNode>();
    case kMathRoot: return std::make_unique<CRootNode>();
    case kMathSub: return std::make_unique<CSubNode>();
    case kMathSup: return std::make_unique<CSupNode>();
    case kMathSubSup: return std::make_unique<CSubSupNode>();
    case kMathRow: return std::make_unique<CRowNode>();
    case kMathFenced: return std::make_unique<CFencedNode>();
    default: return nullptr;
    }
}

std::unique_ptr<CMathNode> ReadMathNode(DataStream& stream, int depth)
{
    int32_t kind = -1;
    stream.ReadInt(kind);
    if (stream.Failed())
        return nullptr;
    std::unique_ptr<CMathNode> node = CreateMathNode(kind);
    if (!node)
        return nullptr;   // records carry no lengths: an unknown kind cannot be skipped
    if (!node->Read(stream, depth) || node->GetKind() != kind)
        return nullptr;   // the kind inside the record must name the class it was made as
    return node;
}
