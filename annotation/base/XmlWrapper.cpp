#include "XmlWrapper.h"

#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>


namespace xmlwrap {

// Where the last walk over one parent's children stood, so a walk by index (NumNodes() and
// GetNode(i) in a loop) costs one step per child instead of a walk from the first.
struct ChildCursor {
    pugi::xml_node parent;
    int index = -1;
    pugi::xml_node child;
    int count = -1;
};

struct Holder {
    pugi::xml_document doc;
    // Parent of removed nodes: keeps them alive for nodes that still point at them. Never
    // saved and never the document element.
    pugi::xml_node removed;
    QString path;
    // One per parent walked lately (nested walks keep theirs); cleared by every change of
    // children made through the wrappers.
    static constexpr size_t kCursors = 8;
    ChildCursor cursors[kCursors];
    size_t nextCursor = 0;

    ChildCursor& CursorFor(pugi::xml_node parent)
    {
        for (ChildCursor& c : cursors)
            if (c.parent == parent)
                return c;
        ChildCursor& c = cursors[nextCursor];
        nextCursor = (nextCursor + 1) % kCursors;
        c = ChildCursor{parent, -1, {}, -1};
        return c;
    }
    void ChildrenChanged()
    {
        for (ChildCursor& c : cursors)
            c = ChildCursor{};
    }
};

} // namespace xmlwrap

using xmlwrap::ChildCursor;
using xmlwrap::Holder;

namespace {

constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration;

bool IsXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool start = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
        const bool rest = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!(start || (i > 0 && rest)))
            return false;
    }
    return true;
}

// Encodings the parser really decodes; a file declaring another one is refused rather than
// read as garbage.
bool DeclaresKnownEncoding(const pugi::xml_document& doc)
{
    for (pugi::xml_node n : doc.children()) {
        if (n.type() != pugi::node_declaration)
            continue;
        const QString enc = QString::fromUtf8(n.attribute("encoding").value()).toLower();
        return enc.isEmpty() || enc == "utf-8" || enc == "utf8" || enc.startsWith("utf-16") ||
               enc == "iso-8859-1" || enc == "latin1" || enc == "us-ascii" || enc == "ascii";
    }
    return true;
}

// True when the file at path holds exactly these bytes: rewriting it would change nothing
// but cost a sync and a rename.
bool XmlFileHolds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    return file.read(bytes.size() + 1) == bytes;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

} // namespace

CXmlDocumentWrapper::CXmlDocumentWrapper() : m_doc(std::make_shared<Holder>()) {}

CXmlDocumentWrapper::~CXmlDocumentWrapper() = default;

bool CXmlDocumentWrapper::IsValid() const
{
    return m_doc != nullptr;
}

bool CXmlDocumentWrapper::LoadBytes(const QByteArray& bytes)
{
    // A fresh document, so nodes taken from the previous one stay valid.
    m_doc = std::make_shared<Holder>();
    if (bytes.size() > kMaxBytes)
        return false;
    const pugi::xml_parse_result result =
        m_doc->doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseFlags, pugi::encoding_auto);
    if (!result || !DeclaresKnownEncoding(m_doc->doc)) {
        m_doc->doc.reset();
        return false;
    }
    return true;
}

bool CXmlDocumentWrapper::Load(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_doc = std::make_shared<Holder>();
        return false;
    }
    if (file.size() > kMaxBytes) {
        m_doc = std::make_shared<Holder>();
        return false;
    }
    // One byte past the size it claims, so a file that grew meanwhile is still bounded.
    const QByteArray bytes = file.read(std::min(file.size(), kMaxBytes) + 1);
    if (!LoadBytes(bytes))
        return false;
    m_doc->path = path;
    return true;
}

CXmlNodeWrapper CXmlDocumentWrapper::AsNode() const
{
    if (!m_doc)
        return {};
    for (pugi::xml_node n : m_doc->doc.children())
        if (n.type() == pugi::node_element && n != m_doc->removed)
            return CXmlNodeWrapper(m_doc, n);
    return {};
}

bool CXmlDocumentWrapper::Save(const QString& path)
{
    if (!m_doc)
        return false;
    const QString target = path.isEmpty() ? m_doc->path : path;
    if (target.isEmpty())
        return false;

    ByteWriter writer;
    bool declared = false;
    for (pugi::xml_node n : m_doc->doc.children()) {
        if (n.type() == pugi::node_declaration) {
            declared = true;
            if (n.attribute("encoding"))
                n.attribute("encoding").set_value("UTF-8");   // what is written below
        }
    }
    if (!declared)
        writer.out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (pugi::xml_node n : m_doc->doc.children())
        if (n != m_doc->removed)
            n.print(writer, "\t", pugi::format_default, pugi::encoding_utf8);

    if (XmlFileHolds(target, writer.out))
        return true;
    return WriteFileWhole(target, writer.out);
}

CXmlNodeWrapper::CXmlNodeWrapper(std::shared_ptr<Holder> doc, pugi::xml_node node)
    : m_doc(node ? std::move(doc) : nullptr), m_node(node)
{
}

bool CXmlNodeWrapper::IsValid() const
{
    return bool(m_node);
}

pugi::xml_node CXmlNodeWrapper::Interface() const
{
    return m_node;
}

int CXmlNodeWrapper::NumNodes() const
{
    if (!m_node)
        return 0;
    ChildCursor& cursor = m_doc->CursorFor(m_node);
    if (cursor.count < 0) {
        int count = 0;
        for (pugi::xml_node n = m_node.first_child(); n; n = n.next_sibling())
            ++count;
        cursor.count = count;
    }
    return cursor.count;
}

CXmlNodeWrapper CXmlNodeWrapper::GetNode(int index) const
{
    if (index < 0 || !m_node)
        return {};
    ChildCursor& cursor = m_doc->CursorFor(m_node);
    pugi::xml_node n;
    int at = 0;
    // From the cursor when it is nearer than the first child, forwards or backwards.
    if (cursor.child && cursor.index >= 0 && std::abs(index - cursor.index) <= index) {
        n = cursor.child;
        at = cursor.index;
        for (; n && at > index; --at)
            n = n.previous_sibling();
    } else {
        n = m_node.first_child();
    }
    for (; n && at < index; ++at)
        n = n.next_sibling();
    if (n) {
        cursor.index = index;
        cursor.child = n;
    }
    return CXmlNodeWrapper(m_doc, n);
}

int CXmlNodeWrapper::NumAttributes() const
{
    int count = 0;
    for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute())
        ++count;
    return count;
}

QString CXmlNodeWrapper::GetAttribVal(int index) const
{
    if (index < 0)
        return {};
    pugi::xml_attribute a = m_node.first_attribute();
    for (int i = 0; a && i < index; ++i)
        a = a.next_attribute();
    return a ? QString::fromUtf8(a.value()) : QString();
}

void CXmlNodeWrapper::SetValue(const QString& name, const QString& value)
{
    if (m_node.type() != pugi::node_element || !IsXmlName(name))
        return;
    const QByteArray n = name.toUtf8();
    pugi::xml_attribute a = m_node.attribute(n.constData());
    if (!a)
        a = m_node.append_attribute(n.constData());
    a.set_value(value.toUtf8().constData());
}

CXmlNodeWrapper CXmlNodeWrapper::InsertNode(int index, const QString& name)
{
    if ((m_node.type() != pugi::node_element && m_node.type() != pugi::node_document) || !IsXmlName(name))
        return {};
    const QByteArray n = name.toUtf8();
    const CXmlNodeWrapper before = GetNode(index);
    pugi::xml_node created = before.IsValid() ? m_node.insert_child_before(n.constData(), before.m_node)
                                              : m_node.append_child(n.constData());
    m_doc->ChildrenChanged();
    return CXmlNodeWrapper(m_doc, created);
}

CXmlNodeWrapper CXmlNodeWrapper::RemoveNode(const CXmlNodeWrapper& child)
{
    if (!m_node || !child.m_node || child.m_doc != m_doc || child.m_node.parent() != m_node)
        return {};
    Holder& holder = *m_doc;
    if (!holder.removed)
        holder.removed = holder.doc.append_child(pugi::node_element);
    holder.ChildrenChanged();
    if (!holder.removed.append_move(child.m_node))
        return {};
    return CXmlNodeWrapper(m_doc, child.m_node);
}
