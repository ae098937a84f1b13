/*
 * Exercises the XML document and node wrappers through files written to the test's scratch folder
 * and through in-memory bytes. Each test loads a document, reaches nodes by child index and
 * attributes by position, and checks what reads, inserts, removes and saves return, including the
 * empty results expected from invalid nodes and out-of-range indexes. Saved files are read back
 * with a fresh document, so changes are judged on disk. Several tests check that a failed load or
 * save leaves the file and the document as they were.
 */
#include "XmlWrapper.h"
#include "fullfs.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Bar has three attributes and three children, with the comment between the two Buttons counting
// as child 1. The last Button lists its attributes out of name order, so reads by position must
// follow the file.
const char* const kLayout =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Root>\n"
    "  <Bar x=\"10\" y=\"20\" bk=\"bar.png\">\n"
    "    <Button tip=\"Pen\" id=\"1\" w=\"40\"/>\n"
    "    <!-- a comment counts as a child -->\n"
    "    <Button z=\"last\" a=\"first\" m=\"\xE4\xB8\xAD\"/>\n"
    "  </Bar>\n"
    "</Root>\n";

// Returns the path even when the open fails, so a failed write shows up later as a failed Load.
// WriteOnly truncates, so a second call with the same name replaces the old bytes.
QString WriteFixture(const QByteArray& bytes, const QString& name = "layout.xml")
{
    const QString path = testsupport::scratchDir() + "/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so the callers' startsWith checks fail rather than
    // pass.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Attribute values of a node in position order, joined with '|'.
QString Attributes(const CXmlNodeWrapper& node)
{
    QStringList values;
    for (int i = 0; i < node.NumAttributes(); ++i)
        values << node.GetAttribVal(i);
    return values.join('|');
}

// Element names of the children, joined with ','.
QString ChildNames(const CXmlNodeWrapper& node)
{
    QStringList names;
    for (int i = 0; i < node.NumNodes(); ++i)
        names << QString::fromUtf8(node.GetNode(i).Interface().name());
    return names.join(',');
}

TEST(XmlWrapper, ReadsChildrenByIndexAndAttributesByPosition)
{
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.IsValid());
    ASSERT_TRUE(doc.Load(WriteFixture(kLayout)));
    CXmlNodeWrapper root = doc.AsNode();
    ASSERT_TRUE(root.IsValid());
    // AsNode gives the Root element, not the document node, so its only child is Bar.
    EXPECT_EQ(root.NumNodes(), 1);
    CXmlNodeWrapper bar = root.GetNode(0);
    EXPECT_EQ(Attributes(bar), "10|20|bar.png");
    // Three children: two Buttons and the comment between them.
    EXPECT_EQ(bar.NumNodes(), 3);

    // Each case reads one attribute of one child. An index equal to NumAttributes, a negative
    // index, or a child that does not exist all read back as an empty string.
    const struct {
        int child;
        int attribute;
        const char* expected;
    } cases[] = {
        {0, 0, "Pen"}, {0, 1, "1"}, {0, 2, "40"}, {0, 3, ""}, {0, -1, ""},   // index == NumAttributes: empty
        {2, 0, "last"}, {2, 1, "first"},                                      // file order, not name order
        {2, 2, "\xE4\xB8\xAD"},
        {1, 0, ""},                                                           // the comment has none
        {3, 0, ""}, {-1, 0, ""},                                              // no such child
    };
    for (const auto& c : cases) {
        CXmlNodeWrapper child = bar.GetNode(c.child);
        EXPECT_EQ(child.GetAttribVal(c.attribute), QString::fromUtf8(c.expected)) << c.child << "/" << c.attribute;
    }
    // Index 3 equals Bar's NumNodes, one past the last child.
    EXPECT_FALSE(bar.GetNode(3).IsValid());
    // The comment child is a valid node but has no attributes.
    EXPECT_EQ(bar.GetNode(1).NumAttributes(), 0);

    // A default-constructed node is invalid, and every read on it gives zero, empty or another
    // invalid node.
    CXmlNodeWrapper none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.NumNodes(), 0);
    EXPECT_EQ(none.NumAttributes(), 0);
    EXPECT_EQ(none.GetAttribVal(0), QString());
    EXPECT_FALSE(none.GetNode(0).IsValid());
    EXPECT_FALSE(none.InsertNode(0, "x").IsValid());
    // No assertion here: the call only has to return.
    none.SetValue("a", "b");
}

TEST(XmlWrapper, LoadFailsCleanly)
{
    // Each case must fail: mismatched tags, no bytes, a prolog with no element, a legacy declared
    // encoding, and control bytes before the element.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"malformed", "<Root><Bar></Root>"},
        {"empty", ""},
        {"no element", "<?xml version=\"1.0\"?><!-- only -->"},
        {"legacy encoding", "<?xml version=\"1.0\" encoding=\"gb2312\"?><Root a=\"\xD6\xD0\"/>"},
        {"binary", QByteArray("\x00\x01\x02<Root/>", 10)},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh document, so no state carries over from the previous case.
        CXmlDocumentWrapper doc;
        EXPECT_FALSE(doc.Load(WriteFixture(c.bytes))) << c.name;
        EXPECT_FALSE(doc.AsNode().IsValid()) << c.name;
        EXPECT_FALSE(doc.Save()) << c.name << ": a failed load leaves no path to save to";
    }
    CXmlDocumentWrapper doc;
    // A missing file and a directory path both fail to load.
    EXPECT_FALSE(doc.Load(testsupport::scratchDir() + "/missing.xml"));
    EXPECT_FALSE(doc.Load(testsupport::scratchDir()));
    // The file is kMaxBytes plus 13 bytes of tags, so the size cap must reject it.
    QByteArray huge = "<Root>" + QByteArray(CXmlDocumentWrapper::kMaxBytes, ' ') + "</Root>";
    EXPECT_FALSE(doc.Load(WriteFixture(huge, "huge.xml")));
}

TEST(XmlWrapper, SaveWithoutAPathNeedsALoadedFile)
{
    CXmlDocumentWrapper doc;
    EXPECT_FALSE(doc.Save());
    EXPECT_FALSE(doc.Save(QString()));
    // LoadBytes leaves the document without a path of its own, so the path-less Save still fails
    // afterwards.
    ASSERT_TRUE(doc.LoadBytes("<Root/>"));
    EXPECT_FALSE(doc.Save()) << "bytes have no file of their own";
    const QString path = testsupport::scratchDir() + "/copy.xml";
    EXPECT_TRUE(doc.Save(path));
    // An explicit path whose folder does not exist fails.
    EXPECT_FALSE(doc.Save(testsupport::scratchDir() + "/no/such/folder/x.xml"));
}

// A toolbar layout saved back on a disk without room: the save says so and the layout on
// disk stays whole. Under a file size limit, and on a small file system filled up where
// mounting is allowed.
TEST(XmlWrapper, ASaveThatDoesNotFitKeepsTheFile)
{
    // Builds 90 buttons whose size grows with the tip text. As built, the old layout is 3194 bytes
    // and the longer one 5624, so only the old one fits under 4096.
    const auto layout = [](const QByteArray& tip) {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n";
        for (int i = 0; i < 90; ++i)
            out += "  <Button tip=\"" + tip + "\" id=\"" + QByteArray::number(i) + "\"/>\n";
        return out + "</Root>\n";
    };
    const QByteArray old = layout("a button");
    CXmlDocumentWrapper bigger;
    ASSERT_TRUE(bigger.LoadBytes(layout("a button of the bar, told at length")));
    {
        const QString path = testsupport::scratchDir() + "/layout.xml";
        ASSERT_TRUE(testsupport::WritePlain(path, old));
        // The test expects an engaged optional holding false: the save ran under the limit and
        // reported failure.
        EXPECT_EQ(testsupport::RunWithFileSizeLimit(4096, [&] { return bigger.Save(path); }),
                  std::optional<bool>(false));
        // After the refused save, the file must still match the old layout.
        EXPECT_EQ(testsupport::Summary(testsupport::ReadWhole(path)), testsupport::Summary(old));
    }
    // When the small file system cannot be mounted, the test is skipped after the size-limit half
    // has already run.
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString path = small.Path() + "/layout.xml";
    ASSERT_TRUE(testsupport::WritePlain(path, old));
    // The remaining space is used up only after the old file is written, so only the save lacks
    // room.
    ASSERT_TRUE(small.Fill());
    EXPECT_FALSE(bigger.Save(path));
    EXPECT_EQ(testsupport::Summary(testsupport::ReadWhole(path)), testsupport::Summary(old));
}

TEST(XmlWrapper, InsertsAtIndexOrAppends)
{
    // An index from 0 to NumNodes inserts before that child, and NumNodes itself appends. Larger
    // and negative indexes also append.
    const struct {
        const char* before;
        int index;
        const char* after;
    } cases[] = {
        {"<R><a/><b/></R>", 0, "New,a,b"},
        {"<R><a/><b/></R>", 1, "a,New,b"},
        {"<R><a/><b/></R>", 2, "a,b,New"},
        {"<R><a/><b/></R>", 99, "a,b,New"},
        {"<R><a/><b/></R>", -1, "a,b,New"},
        {"<R/>", 0, "New"},
    };
    for (const auto& c : cases) {
        CXmlDocumentWrapper doc;
        ASSERT_TRUE(doc.LoadBytes(c.before));
        CXmlNodeWrapper root = doc.AsNode();
        CXmlNodeWrapper created = root.InsertNode(c.index, "New");
        ASSERT_TRUE(created.IsValid());
        EXPECT_EQ(ChildNames(root), c.after) << c.before << " at " << c.index;
    }
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.LoadBytes("<R/>"));
    // A name with a space and a name starting with a digit are not XML names. Both give an invalid
    // node and add nothing, as the zero count below confirms.
    EXPECT_FALSE(doc.AsNode().InsertNode(0, "bad name").IsValid());
    EXPECT_FALSE(doc.AsNode().InsertNode(0, "1st").IsValid());
    EXPECT_EQ(doc.AsNode().NumNodes(), 0);
}

TEST(XmlWrapper, RemovedNodeStaysUsable)
{
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.LoadBytes("<R><a k=\"1\"/><b/></R>"));
    CXmlNodeWrapper root = doc.AsNode();
    CXmlNodeWrapper a = root.GetNode(0);
    // The returned node and the caller's node both refer to the detached element.
    CXmlNodeWrapper removed = root.RemoveNode(a);
    ASSERT_TRUE(removed.IsValid());
    EXPECT_EQ(ChildNames(root), "b");
    // Both the caller's node and the returned one still read the detached element.
    EXPECT_EQ(a.GetAttribVal(0), "1");
    EXPECT_EQ(removed.GetAttribVal(0), "1");
    EXPECT_FALSE(root.RemoveNode(a).IsValid()) << "no longer a child";
    // Removing an invalid node, or removing from an invalid parent, gives an invalid node.
    EXPECT_FALSE(root.RemoveNode(CXmlNodeWrapper()).IsValid());
    EXPECT_FALSE(CXmlNodeWrapper().RemoveNode(root).IsValid());

    // The detached element is neither saved nor taken for the document element.
    const QString path = testsupport::scratchDir() + "/removed.xml";
    // The file is reloaded, so the checks see only what was written.
    ASSERT_TRUE(doc.Save(path));
    CXmlDocumentWrapper again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(ChildNames(again.AsNode()), "b");
    EXPECT_EQ(again.AsNode().NumNodes(), 1);
    EXPECT_EQ(QString::fromUtf8(again.AsNode().Interface().name()), "R");
}

TEST(XmlWrapper, NodesOutliveTheirDocumentWrapper)
{
    // Declared outside the block, so it outlives the document wrapper that produced it.
    CXmlNodeWrapper bar;
    {
        CXmlDocumentWrapper doc;
        ASSERT_TRUE(doc.LoadBytes(kLayout));
        bar = doc.AsNode().GetNode(0);
        ASSERT_TRUE(doc.LoadBytes("<Other/>"));   // a new load must not pull the node away either
    }
    // Bar's third attribute, bk, still reads after its wrapper was reloaded and destroyed.
    EXPECT_EQ(bar.GetAttribVal(2), "bar.png");
}

TEST(XmlWrapper, ChangesRoundTripThroughSaveInOrder)
{
    const QString path = WriteFixture(kLayout);
    {
        CXmlDocumentWrapper doc;
        ASSERT_TRUE(doc.Load(path));
        CXmlNodeWrapper bar = doc.AsNode().GetNode(0);
        CXmlNodeWrapper first = bar.GetNode(0);
        first.SetValue("id", "7");          // replaced where it stands
        first.SetValue("shown", "1");       // a new name goes last
        first.SetValue("bad name", "x");    // not an XML name: nothing
        // Index 99 appends, so the new Button becomes Bar's fourth child.
        CXmlNodeWrapper added = bar.InsertNode(99, "Button");
        // Characters that XML must escape, to check that the saved text reads back unchanged.
        added.SetValue("tip", "A & <b> \"q\"");
        added.SetValue("id", "\xE4\xB8\xAD");
        ASSERT_TRUE(doc.Save());            // back to the file it came from
    }
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.Load(path));
    CXmlNodeWrapper bar = doc.AsNode().GetNode(0);
    ASSERT_EQ(bar.NumNodes(), 4);
    // The replaced id keeps position 1, and the new attribute comes after w.
    EXPECT_EQ(Attributes(bar.GetNode(0)), "Pen|7|40|1");
    // The comment survives the save, still at index 1.
    EXPECT_EQ(bar.GetNode(1).Interface().type(), pugi::node_comment);
    EXPECT_EQ(Attributes(bar.GetNode(2)), QString::fromUtf8("last|first|\xE4\xB8\xAD"));
    EXPECT_EQ(Attributes(bar.GetNode(3)), QString::fromUtf8("A & <b> \"q\"|\xE4\xB8\xAD"));
    EXPECT_TRUE(ReadFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST(XmlWrapper, Utf16FileLoadsAndSavesAsUtf8)
{
    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?><R a=\"\xE4\xB8\xAD\"/>");
    // A byte-order mark, then each UTF-16 code unit written low byte first.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const QString path = WriteFixture(bytes, "wide.xml");
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.AsNode().GetAttribVal(0), QString::fromUtf8("\xE4\xB8\xAD"));
    // The path-less Save writes back to wide.xml, the file that was loaded; the declaration check
    // shows it is now UTF-8.
    ASSERT_TRUE(doc.Save());
    EXPECT_TRUE(ReadFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    CXmlDocumentWrapper again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.AsNode().GetAttribVal(0), QString::fromUtf8("\xE4\xB8\xAD"));
}

} // namespace

namespace {

// Walks by index answer as a walk from the first child would, in any order, with walks over
// other parents in between and after children were added or removed through the wrappers.
TEST(XmlWrapper, IndexWalksAgreeInAnyOrderAndAfterChanges)
{
    // Fifty Bars of three Keys each, so both the outer and the inner walks take several steps.
    QByteArray xml = "<Root>";
    for (int i = 0; i < 50; ++i)
        xml += "<Bar n=\"" + QByteArray::number(i) + "\"><Key k=\"a\"/><Key k=\"b\"/><Key k=\"c\"/></Bar>";
    xml += "</Root>";
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.LoadBytes(xml));
    CXmlNodeWrapper root = doc.AsNode();
    auto name = [](const CXmlNodeWrapper& n) { return n.GetAttribVal(0); };
    ASSERT_EQ(root.NumNodes(), 50);
    // Nested walks: the inner one over each bar must not lose the outer one's place.
    for (int i = 0; i < root.NumNodes(); ++i) {
        const CXmlNodeWrapper bar = root.GetNode(i);
        ASSERT_EQ(name(bar), QString::number(i));
        QString keys;
        for (int k = 0; k < bar.NumNodes(); ++k)
            keys += name(bar.GetNode(k));
        EXPECT_EQ(keys, "abc") << i;
    }
    // Backwards, jumps, and past the end.
    for (int i : {49, 48, 0, 25, 24, 26, 3, 47})
        EXPECT_EQ(name(root.GetNode(i)), QString::number(i)) << i;
    // Index 50 is one past the last child.
    EXPECT_FALSE(root.GetNode(50).IsValid());
    EXPECT_FALSE(root.GetNode(-1).IsValid());
    // After the failed out-of-range lookups, the last child still reads correctly.
    EXPECT_EQ(name(root.GetNode(49)), "49");
    // Changes move the children after them.
    ASSERT_EQ(name(root.GetNode(10)), "10");
    // Inserting at 5 shifts every later child up by one, so the old child 9 is now at index 10.
    CXmlNodeWrapper added = root.InsertNode(5, "Bar");
    added.SetValue("n", "new");
    EXPECT_EQ(root.NumNodes(), 51);
    EXPECT_EQ(name(root.GetNode(10)), "9");
    EXPECT_EQ(name(root.GetNode(5)), "new");
    // Removing child 0 shifts everything back by one: the inserted Bar moves from 5 to 4, and
    // index 49 again holds "49".
    EXPECT_TRUE(root.RemoveNode(root.GetNode(0)).IsValid());
    EXPECT_EQ(root.NumNodes(), 50);
    EXPECT_EQ(name(root.GetNode(4)), "new");
    EXPECT_EQ(name(root.GetNode(49)), "49");
    CXmlNodeWrapper bar = root.GetNode(1);
    // After the changes, index 1 is the Bar named 2. An index equal to its NumNodes appends a
    // fourth Key.
    bar.InsertNode(bar.NumNodes(), "Key").SetValue("k", "d");
    EXPECT_EQ(bar.NumNodes(), 4);
    EXPECT_EQ(name(bar.GetNode(3)), "d");
}

// A flat file of very many elements (a damaged or hostile layout) reads child by child in
// one pass: each GetNode(i) after GetNode(i - 1) takes one step.
TEST(XmlWrapper, FlatFileOfManyChildrenWalksThrough)
{
    // With 100000 siblings, restarting every lookup from the first child would take about five
    // billion steps in all, while stepping on from the previous index stays linear.
    constexpr int kChildren = 100000;
    QByteArray xml = "<Root>";
    for (int i = 0; i < kChildren; ++i)
        xml += "<B/>";
    xml += "</Root>";
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.LoadBytes(xml));
    const CXmlNodeWrapper root = doc.AsNode();
    int seen = 0;
    for (int i = 0; i < root.NumNodes(); ++i)
        seen += root.GetNode(i).IsValid();
    EXPECT_EQ(seen, kChildren);
}

} // namespace
