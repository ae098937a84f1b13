// Fixed figures and arcs dragged out thinner than the margin their outline keeps: every kind
// still draws, within its box, is hit where it shows and comes back from its record the
// same. Figures of ordinary size build the outline they always built.

#include "FigureSupport.h"

#include "PenNodeArcAndAngle.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cmath>
#include <string>

using namespace figtest;

namespace thinfigures {

struct Kind {
    const char* name;
    bool arc;   // an arc-and-angle kind, else a fixed figure's
    int kind;
};

const Kind kKinds[] = {
    {"ellipse", false, 0}, {"circle", false, 1}, {"rounded rectangle", false, 2},
    {"cube", false, 3},    {"cone", false, 4},   {"cylinder", false, 5},
    {"arc", true, 0},      {"sector", true, 1},  {"angle", true, 2},
};

std::unique_ptr<PenNode_FixFigure> Make(const Kind& k, const QRect& box, float pen = 2.0f)
{
    std::unique_ptr<PenNode_FixFigure> n;
    if (k.arc)
        n = std::make_unique<PenNode_ArcAndAngle>();
    else
        n = std::make_unique<PenNode_FixFigure>();
    SetInt(*n, 13, k.kind);
    SetRect(*n, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    n->SetPenWidth(pen);
    return n;
}

QRect Bounds(const PenNode& n)
{
    const RectXYWH b = n.GetBounds();
    return QRect(b.X, b.Y, b.Width, b.Height);
}

// The smallest rectangle holding every pixel that is not white; null on a blank canvas.
QRect InkExtent(const QImage& img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!IsWhite(img, x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// The built outline and the bounds it leaves, every coordinate exact, as a short hash.
std::string Fingerprint(PenNode_FixFigure& n)
{
    const QPainterPath p = n.OutlinePath();
    QByteArray text;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        text += QByteArray::number(int(e.type)) + ' ' + QByteArray::number(e.x, 'g', 17) + ' ' +
                QByteArray::number(e.y, 'g', 17) + ';';
    }
    const RectXYWH b = n.GetBounds();
    text += QByteArray::number(b.X) + ' ' + QByteArray::number(b.Y) + ' ' + QByteArray::number(b.Width) + ' ' +
            QByteArray::number(b.Height);
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12).toStdString();
}

} // namespace thinfigures

using namespace thinfigures;

// Outlines of ordinary boxes, more than 10 pixels either way, are built point for point as
// they were before thin boxes drew: the same outline is the same pixels.
TEST(ThinFigures, OrdinaryBoxesBuildTheOutlineTheyAlwaysBuilt)
{
    const QRect boxes[] = {
        QRect(37, 23, 200, 150), QRect(37, 23, 150, 200), QRect(0, 0, 100, 100),
        QRect(5, 7, 300, 11),    QRect(5, 7, 11, 300),    QRect(-40, 9, 12, 12),
    };
    const struct {
        const char* prints[std::size(boxes)];
    } expected[std::size(kKinds)] = {
        {{"d452caec3666", "d9201c279b1d", "8d0293d3044a", "1cb2c0722a84", "7abfcb7d286b", "c34e029cba72"}},
        {{"c0e3d8b0051c", "c0e3d8b0051c", "8d0293d3044a", "a4101113d753", "a4101113d753", "c34e029cba72"}},
        {{"7e94cc957d2c", "84f8f8e499eb", "fe547eac9cbb", "2775ca95314f", "c2aa183e305b", "59a0bb219ac3"}},
        {{"7f61949120d1", "be6e4fb794f3", "8bebf22e8b97", "6be1e1a35b7f", "cbbcdd629c2a", "1e771ffd58d1"}},
        {{"7a99290e75f9", "125cb3a44bad", "ec677e1fbb8e", "9569e19d9c3a", "0f2a20f369a2", "c59633cc1859"}},
        {{"41b09da46570", "b34e02d90e30", "cc2ba9e13a74", "1dcb0ca8ecf8", "105ac8336207", "c6048e2317ab"}},
        {{"a9363e665191", "a9363e665191", "eda201c28fb3", "db3bc91f3e59", "db3bc91f3e59", "c07733724ea9"}},
        {{"7df5280786a9", "7df5280786a9", "487f1d8a9676", "69ef54b90b4d", "69ef54b90b4d", "ee5f9e78d34f"}},
        {{"f4d9092bf73f", "f4d9092bf73f", "f37cc10decd6", "d0717a7e069e", "d0717a7e069e", "03466c7ee65e"}},
    };
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        for (size_t b = 0; b < std::size(boxes); ++b) {
            SCOPED_TRACE(testing::Message() << kKinds[k].name << " in box " << b);
            auto n = Make(kKinds[k], boxes[b]);
            EXPECT_EQ(Fingerprint(*n), expected[k].prints[b]);
        }
    }
    // The solids' dashes follow the pen; arcs turn either way.
    const struct {
        Kind kind;
        float pen;
        float start, end;
        const char* print;
    } others[] = {
        {kKinds[3], 7.0f, 0, 0, "de80729ef360"},
        {kKinds[4], 7.0f, 0, 0, "5df6a8a6efa4"},
        {kKinds[5], 7.0f, 0, 0, "a770ae070f5d"},
        {kKinds[6], 2.0f, 350, 10, "8b7a2e692b51"},
        {kKinds[7], 2.0f, 350, 10, "09b788603250"},
        {kKinds[8], 2.0f, -45, 200, "6683bb85514b"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.kind.name);
        auto n = Make(o.kind, boxes[0], o.pen);
        if (auto* arc = dynamic_cast<PenNode_ArcAndAngle*>(n.get()))
            arc->SetAngles(o.start, o.end);
        EXPECT_EQ(Fingerprint(*n), o.print);
    }
}
