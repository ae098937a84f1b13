#pragma once
// Small document and node wrappers for the program's XML files (toolbar layout, custom
// keys, user profiles). Elements are reached by child index and attributes by position,
// so the backing library must keep attributes in file order (pugixml does).
//
// Nodes share ownership of their document: a node stays usable after its document
// wrapper is gone or has loaded another file, and a removed child stays alive (detached)
// for as long as the document does.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

class CXmlNodeWrapper;

namespace xmlwrap {
struct Holder;
}

class CXmlDocumentWrapper {
public:
    // Files are read whole up to this size; a larger one does not load.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    CXmlDocumentWrapper();
    virtual ~CXmlDocumentWrapper();
    CXmlDocumentWrapper(const CXmlDocumentWrapper&) = delete;
    CXmlDocumentWrapper& operator=(const CXmlDocumentWrapper&) = delete;

    bool IsValid() const;
    // Replaces the document with the file's; false for a missing, oversized or malformed
    // file (the document is then empty).
    bool Load(const QString& path);
    // The same from bytes already in memory; the document then has no path of its own.
    bool LoadBytes(const QByteArray& bytes);
    // The document element, or an invalid node when there is none.
    CXmlNodeWrapper AsNode() const;
    // Writes UTF-8 atomically; an empty path means the file the document was loaded from.
    // False when there is no such path or the file cannot be written (LastWholeFileError()
    // says why). A file that already holds exactly these bytes is left alone.
    bool Save(const QString& path = QString());

private:
    std::shared_ptr<xmlwrap::Holder> m_doc;
};

class CXmlNodeWrapper {
public:
    CXmlNodeWrapper() = default;
    virtual ~CXmlNodeWrapper() = default;

    bool IsValid() const;
    // The library node, or a null node.
    pugi::xml_node Interface() const;
    // Child nodes in document order (elements, comments, text). A walk by index over the
    // children takes one step per child: the document remembers where walks stand, so
    // children must be added and removed through these wrappers, not through Interface().
    int NumNodes() const;
    // The child at the 0-based index; invalid when out of range.
    CXmlNodeWrapper GetNode(int index) const;
    int NumAttributes() const;
    // The value of the attribute at the 0-based position in file order; empty when there
    // is none.
    QString GetAttribVal(int index) const;
    // Sets the attribute (in place when present, else after the existing ones). Nothing
    // for an invalid node, a node that is not an element, or a name that is not an XML name.
    void SetValue(const QString& name, const QString& value);
    // A new element before the child at index, or appended when there is no child there.
    // Invalid when this node cannot hold elements or the name is not an XML name.
    CXmlNodeWrapper InsertNode(int index, const QString& name);
    // Detaches the child and returns it; invalid when it is not a child of this node.
    CXmlNodeWrapper RemoveNode(const CXmlNodeWrapper& child);

private:
    friend class CXmlDocumentWrapper;
    CXmlNodeWrapper(std::shared_ptr<xmlwrap::Holder> doc, pugi::xml_node node);

    std::shared_ptr<xmlwrap::Holder> m_doc;
    pugi::xml_node m_node;
};
