// XML layout reading: any bytes load or are refused without a crash; the loaded tree can
// be walked by position, changed and saved.
#include "XmlWrapper.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    CXmlDocumentWrapper doc;
    if (!doc.LoadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    CXmlNodeWrapper root = doc.AsNode();
    if (!root.IsValid())
        std::abort();

    // Walk breadth first without recursion, bounded, reading every attribute by position.
    std::vector<CXmlNodeWrapper> queue{root};
    for (size_t i = 0; i < queue.size() && i < 2000; ++i) {
        const CXmlNodeWrapper node = queue[i];
        for (int a = 0; a <= node.NumAttributes(); ++a)
            node.GetAttribVal(a);
        for (int c = 0; c < node.NumNodes() && queue.size() < 2000; ++c)
            queue.push_back(node.GetNode(c));
    }
    CXmlNodeWrapper first = root.GetNode(0);
    root.InsertNode(1, "Added").SetValue("id", "1");
    if (first.IsValid() && !root.RemoveNode(first).IsValid())
        std::abort();
    first.NumAttributes();
    root.SetValue("x", "\"<&>\"");
    if (!doc.Save(dir.path() + "/fuzz.xml"))
        std::abort();
    CXmlDocumentWrapper again;
    if (!again.Load(dir.path() + "/fuzz.xml") || !again.AsNode().IsValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
