// Pictures of the bar's own buttons, the page group, the pens and the figures.

#include "uigen_pictures.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

#include <utility>

namespace uigen::pic {

namespace {

// Mirroring maps each x to 32 − x, flipping the arrow across the grid's centre line. With back
// true the path is drawn as written and its head points to the upper left.
void CurvedArrow(QPainter& g, bool back)
{
    // Drawn for undo and mirrored for redo.
    g.save();
    if (!back) {
        g.translate(32, 0);
        g.scale(-1, 1);
    }
    QPainterPath p;
    p.moveTo(9, 13);
    p.cubicTo(15, 6, 28, 8, 27, 18);
    p.cubicTo(26, 25, 19, 28, 13, 27);
    g.setPen(Ink(3.2, kBlue));
    g.setBrush(Qt::NoBrush);
    g.drawPath(p);
    g.setPen(Ink(1.2));
    g.setBrush(kBlue);
    // The head is drawn after the shaft, so its outline covers the shaft's starting end at (9,13).
    g.drawPath(Polygon({{3, 8}, {14, 6}, {10, 18}}));
    g.restore();
}

void PageArrow(QPainter& g, bool back)
{
    // The page is drawn before the save, so only the green arrow is mirrored and the page stays at
    // x 9 to 27 in both directions.
    Page(g, QRectF(9, 4, 18, 24), kPaper);
    g.save();
    if (!back) {
        g.translate(32, 0);
        g.scale(-1, 1);
    }
    g.setPen(Ink(1.5));
    g.setBrush(kGreen);
    // Unmirrored, the arrow's tip is at x 3; mirrored, it lands at x 29, pointing right.
    g.drawPath(Polygon({{3, 17}, {12, 9}, {12, 13.5}, {21, 13.5}, {21, 20.5}, {12, 20.5}, {12, 25}}));
    g.restore();
}

// A little chalk scribble on a board page.
void Scribble(QPainter& g, QColor colour)
{
    // Two humps run from (9,20) to (23,16), inside the 6 to 26 span of the board pages that use
    // it.
    QPainterPath s;
    s.moveTo(9, 20);
    s.cubicTo(11, 13, 14, 25, 16, 17);
    s.cubicTo(18, 11, 20, 24, 23, 16);
    g.setPen(Ink(2.0, colour));
    g.setBrush(Qt::NoBrush);
    g.drawPath(s);
}

void Eye(QPainter& g)
{
    QPainterPath lid;
    lid.moveTo(3, 16);
    lid.cubicTo(9, 6, 23, 6, 29, 16);
    lid.cubicTo(23, 26, 9, 26, 3, 16);
    // Two cubics meeting at (3,16) and (29,16) close the almond of the lid. The iris, pupil and
    // glint are stacked on it in that order.
    Shape(g, lid, kPaper);
    g.setPen(Ink(1.5));
    g.setBrush(kBlue);
    g.drawEllipse(QPointF(16, 16), 5.5, 5.5);
    g.setPen(Qt::NoPen);
    g.setBrush(kInk);
    g.drawEllipse(QPointF(16, 16), 2.5, 2.5);
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(14.3, 14.2), 1.2, 1.2);
}

} // namespace

bool DrawBarPicture(QPainter& g, int id)
{
    switch (id) {
    case 119: {   // select: the arrow pointer
        // The outline is 1.8 wide, thinner than the default 2, which keeps the narrow tail of the
        // pointer open.
        Shape(g, Polygon({{9, 3}, {9, 25}, {14, 20.5}, {18, 29}, {22, 27.3}, {18, 19}, {25, 19}}), kPaper, 1.8);
        return true;
    }
    case 10:   // new page
        Page(g, QRectF(5, 3, 18, 24), kPaper);
        g.setPen(Ink(1.2, kGrey));
        for (int i = 0; i < 3; ++i)
            g.drawLine(QPointF(8, 12 + i * 4), QPointF(17, 12 + i * 4));
        // The badge sits on the page's bottom-right corner and overlaps it; Badge draws a white
        // rim around the disc.
        Badge(g, QPointF(23, 23), 7, kGreen, '+');
        return true;
    case 11:   // white board
        Page(g, QRectF(6, 3, 20, 26), kPaper);
        Scribble(g, kBlue);
        return true;
    case 12:   // blackboard
        Page(g, QRectF(6, 3, 20, 26), QColor(34, 34, 38));
        Scribble(g, Qt::white);
        return true;
    case 13:   // green board
        Page(g, QRectF(6, 3, 20, 26), QColor(16, 120, 64));
        Scribble(g, QColor(255, 250, 200));
        return true;
    case 14: {   // transparent page: the board shows through
        const QRectF r(6, 3, 20, 26);
        g.save();
        // The clip repeats Page's outline for this rectangle: the fold is 20 × 0.3 = 6, which
        // gives the corners (20,3) and (26,9). The 7 rows of 4 units reach y 31, and the clip
        // trims them to the sheet.
        g.setClipPath(Polygon({{6, 3}, {20, 3}, {26, 9}, {26, 29}, {6, 29}}));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                g.fillRect(QRectF(r.left() + x * 4, r.top() + y * 4, 4, 4),
                           (x + y) % 2 ? QColor(200, 210, 226) : QColor(250, 252, 255));
        g.restore();
        // A fill with alpha 0 lets the checks show. Its white lightness is above 128, so the fold
        // corner still gets kLight.
        Page(g, r, QColor(255, 255, 255, 0), Qt::DashLine);
        return true;
    }
    case 15:   // screen page: a page holding a shot of the desktop
        Page(g, QRectF(6, 3, 20, 26), QColor(90, 150, 220));
        g.setPen(Ink(1.2));
        g.setBrush(kPaper);
        g.drawRect(QRectF(9, 11, 9, 7));
        g.setBrush(kYellow);
        g.drawRect(QRectF(13, 17, 9, 7));
        g.fillRect(QRectF(6, 26, 20, 3), kInk);
        return true;
    case 16: {   // background picture pages: a stack of picture pages
        // The back page is drawn first, so the front page covers all but its top-right part.
        Page(g, QRectF(10, 2, 18, 22), kPaper);
        const QRectF front(4, 8, 18, 22);
        Page(g, front, QColor(190, 225, 250));
        g.setPen(Ink(1.3));
        g.setBrush(kGreen);
        g.drawPath(Polygon({{5, 29}, {11, 19}, {15, 24}, {18, 21}, {21, 29}}));
        g.setPen(Qt::NoPen);
        g.setBrush(kOrange);
        g.drawEllipse(QPointF(9, 14), 2.5, 2.5);
        return true;
    }
    case 120: {   // clear page: wiped clean, sparkling
        Page(g, QRectF(4, 3, 20, 26), kPaper);
        g.setPen(Ink(1.0, kOrange));
        g.setBrush(kYellow);
        // Each sparkle is four quadratic curves whose control point is the centre, pulling the
        // edges in to a four-pointed star of radius r.
        for (const auto& [c, r] : {std::pair{QPointF(11, 15), 5.5}, std::pair{QPointF(17, 23), 3.5}}) {
            QPainterPath sparkle;
            sparkle.moveTo(c.x(), c.y() - r);
            sparkle.quadTo(c, QPointF(c.x() + r, c.y()));
            sparkle.quadTo(c, QPointF(c.x(), c.y() + r));
            sparkle.quadTo(c, QPointF(c.x() - r, c.y()));
            sparkle.quadTo(c, QPointF(c.x(), c.y() - r));
            g.drawPath(sparkle);
        }
        g.save();
        // The eraser is turned 35° counter-clockwise about (23,12). Its blue band covers the lower
        // 5 units of the pink block.
        g.translate(23, 12);
        g.rotate(-35);
        g.setPen(Ink(1.6));
        g.setBrush(kPink);
        g.drawRoundedRect(QRectF(-4, -6, 8, 12), 1.5, 1.5);
        g.setBrush(kBlue);
        g.drawRoundedRect(QRectF(-4, 1, 8, 5), 1.5, 1.5);
        g.restore();
        return true;
    }
    case 121:   // delete page
        Page(g, QRectF(5, 3, 18, 24), kPaper);
        Badge(g, QPointF(23, 23), 7, kRed, 'x');
        return true;
    case 20: {   // pens: a cup of pens
        // In Pen's convention these negative angles send the bodies downward from tips along the
        // top. The cup is drawn afterwards and hides their lower ends.
        Pen(g, QPointF(9, 3), -75, 22, 5, kRed, QColor(250, 226, 170));
        Pen(g, QPointF(16, 2), -90, 22, 5, kBlue, QColor(250, 226, 170));
        Pen(g, QPointF(23, 4), -105, 22, 5, kYellow, QColor(250, 226, 170));
        Shape(g, Polygon({{6, 15}, {26, 15}, {24, 29}, {8, 29}}), QColor(120, 170, 230));
        g.setPen(Ink(1.2, QColor(255, 255, 255, 180)));
        g.drawLine(QPointF(9, 18), QPointF(10, 26));
        return true;
    }
    case 30:   // lines and figures
        g.setPen(Ink(2.0));
        g.setBrush(QColor(250, 214, 120));
        g.drawEllipse(QPointF(21.5, 21.5), 7.5, 7.5);
        g.setBrush(kLight);
        g.drawRect(QRectF(3.5, 15, 12, 12));
        // The triangle is drawn last, so it sits over the square's top edge.
        Shape(g, Polygon({{13, 3}, {21, 15}, {5, 15}}), QColor(150, 220, 170));
        return true;
    case 60:   // insert: into the page's tray
        Shape(g, Polygon({{3, 18}, {9, 18}, {11, 22}, {21, 22}, {23, 18}, {29, 18}, {29, 29}, {3, 29}}),
              kLight);
        g.setPen(Ink(1.5));
        g.setBrush(kGreen);
        // The arrow's tip at (16,21) points down into the notch the tray outline cuts between x 11
        // and 21.
        g.drawPath(Polygon({{16, 21}, {9, 12}, {13.5, 12}, {13.5, 3}, {18.5, 3}, {18.5, 12}, {23, 12}}));
        return true;
    case 70:   // erasers: the two-colour block wiping
        g.setPen(Ink(1.5, kGrey));
        g.drawLine(QPointF(3, 28), QPointF(13, 28));
        g.drawLine(QPointF(3, 24), QPointF(9, 24));
        g.save();
        g.translate(18, 15);
        g.rotate(-35);
        g.setPen(Ink(2.0));
        g.setBrush(kPink);
        g.drawRoundedRect(QRectF(-12, -6, 24, 12), 2, 2);
        g.setBrush(kBlue);
        // The blue end overlaps the left 9 units of the pink block, so the block shows two
        // colours.
        g.drawRoundedRect(QRectF(-12, -6, 9, 12), 2, 2);
        g.restore();
        return true;
    case 80: {   // tools: the tool box
        g.setPen(Ink(2.0));
        g.setBrush(Qt::NoBrush);
        // The handle is stroked first with no fill; the red box drawn next covers its lower part,
        // from y 11 to 13.
        g.drawRoundedRect(QRectF(11, 6, 10, 7), 2, 2);
        g.setBrush(kRed);
        g.drawRoundedRect(QRectF(3, 11, 26, 17), 2, 2);
        g.setPen(Ink(1.5));
        g.drawLine(QPointF(3, 17), QPointF(29, 17));
        g.setBrush(kYellow);
        g.drawRect(QRectF(14, 15, 4, 5));
        return true;
    }
    case 131: {   // resource library: books on a shelf
        const QColor books[3] = {kBlue, kGreen, kOrange};
        for (int i = 0; i < 3; ++i) {
            g.setPen(Ink(1.6));
            g.setBrush(books[i]);
            // The middle book (i == 1) starts 3 units lower and is 3 units shorter, so all three
            // books end at y 27.
            g.drawRect(QRectF(4 + i * 6, 6 + (i == 1 ? 3 : 0), 5, 21 - (i == 1 ? 3 : 0)));
            g.setPen(Ink(1.2, Qt::white));
            g.drawLine(QPointF(5.5 + i * 6, 11 + (i == 1 ? 3 : 0)), QPointF(7.5 + i * 6, 11 + (i == 1 ? 3 : 0)));
        }
        g.save();
        g.translate(24, 27);
        g.rotate(18);
        g.setPen(Ink(1.6));
        g.setBrush(kPurple);
        // The leaning book is turned 18° clockwise about its bottom-right corner at (24,27).
        g.drawRect(QRectF(-5, -20, 5, 20));
        g.restore();
        // The shelf is drawn last, over the foot of every book.
        Line(g, QPointF(2, 28), QPointF(30, 28), 2.2);
        return true;
    }
    case 170:   // menu
        for (int i = 0; i < 3; ++i)
            Line(g, QPointF(6, 9 + i * 7), QPointF(26, 9 + i * 7), 3.4);
        return true;
    // 115 draws the arrow as written; 116 draws its mirror image. The same pairing holds for
    // PageArrow.
    case 115: CurvedArrow(g, true); return true;
    case 116: CurvedArrow(g, false); return true;
    case 117: PageArrow(g, true); return true;
    case 118: PageArrow(g, false); return true;
    case 100: {   // writing recorder: a cassette
        g.setPen(Ink(2.0));
        g.setBrush(QColor(120, 130, 150));
        g.drawRoundedRect(QRectF(3, 7, 26, 19), 2.5, 2.5);
        g.setBrush(kPaper);
        g.drawRoundedRect(QRectF(7, 10, 18, 9), 1.5, 1.5);
        // The two reels sit at x 11.5 and 20.5, each a dark ring with a paper hub.
        for (double x : {11.5, 20.5}) {
            g.setBrush(kInk);
            g.setPen(Ink(1.2));
            g.drawEllipse(QPointF(x, 14.5), 2.8, 2.8);
            g.setBrush(kPaper);
            g.drawEllipse(QPointF(x, 14.5), 1.0, 1.0);
        }
        g.setPen(Ink(1.5));
        g.setBrush(kGrey);
        g.drawPath(Polygon({{9, 26}, {11, 22}, {21, 22}, {23, 26}}));
        return true;
    }
    case 110: Eye(g); return true;
    case 122: {   // desktop
        // The hill and windows are painted over the screen's fill, so the screen outline is
        // stroked again at the end to lie on top.
        Monitor(g, QRectF(3, 4, 26, 18), QColor(110, 170, 235));
        g.setPen(Qt::NoPen);
        g.setBrush(kGreen);
        QPainterPath hill;
        hill.moveTo(4, 21);
        hill.cubicTo(10, 13, 18, 19, 28, 14);
        hill.lineTo(28, 21);
        hill.closeSubpath();
        g.drawPath(hill);
        g.setPen(Ink(1.0));
        g.setBrush(kPaper);
        g.drawRect(QRectF(6, 7, 7, 5));
        g.drawRect(QRectF(15, 8, 7, 5));
        g.setPen(Ink(2.0));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(3, 4, 26, 18), 1.5, 1.5);
        return true;
    }
    case 132:   // line width
        for (int i = 0; i < 3; ++i)
            Line(g, QPointF(5, 8 + i * 8), QPointF(27, 8 + i * 8), 1.2 + i * 2.2);
        return true;
    case 133: {   // line style
        g.setPen(Ink(2.4));
        g.drawLine(QPointF(4, 7), QPointF(28, 7));
        QPen dash = Ink(2.4);
        // Qt measures dash patterns in pen widths, so at 2.4 wide each dash is 5.28 units and each
        // gap 2.88. Flat caps keep the dashes at exactly that length.
        dash.setCapStyle(Qt::FlatCap);
        dash.setDashPattern({2.2, 1.2});
        g.setPen(dash);
        g.drawLine(QPointF(4, 16), QPointF(28, 16));
        // A 0.5-width dash with round caps shows as a dot. The gap is 1.5 × 2.4 = 3.6 units.
        dash.setDashPattern({0.5, 1.5});
        dash.setCapStyle(Qt::RoundCap);
        g.setPen(dash);
        g.drawLine(QPointF(5, 25), QPointF(28, 25));
        return true;
    }
    case 135: {   // colour: a palette
        QPainterPath palette;
        palette.moveTo(16, 3);
        palette.cubicTo(26, 3, 30, 10, 29, 17);
        palette.cubicTo(28, 23, 22, 21, 21, 25);
        palette.cubicTo(20, 29, 13, 30, 8, 27);
        palette.cubicTo(2, 23, 2, 10, 8, 6);
        palette.cubicTo(10, 4, 13, 3, 16, 3);
        palette.closeSubpath();
        Shape(g, palette, QColor(245, 222, 180));
        const QColor blobs[4] = {kRed, kYellow, kGreen, kBlue};
        const QPointF at[4] = {{10, 10}, {17, 8}, {23, 12}, {9, 18}};
        g.setPen(Ink(1.0));
        for (int i = 0; i < 4; ++i) {
            g.setBrush(blobs[i]);
            g.drawEllipse(at[i], 3, 3);
        }
        g.setBrush(kPaper);
        // The paper-filled circle is the thumb hole.
        g.drawEllipse(QPointF(15, 23), 2.2, 2.2);
        return true;
    }
    case 136: {   // transparency
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                g.fillRect(QRectF(3 + x * 5, 3 + y * 5, 5, 5), (x + y) % 2 ? QColor(150, 160, 176) : kPaper);
        g.setPen(Ink(1.5));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(3, 3, 20, 20));
        // The gradient fades along x from alpha 240 at x 10 to alpha 40 at x 29, so the checks
        // behind it show through more toward the right.
        QLinearGradient fade(10, 0, 29, 0);
        fade.setColorAt(0, QColor(64, 128, 224, 240));
        fade.setColorAt(1, QColor(64, 128, 224, 40));
        g.setPen(Ink(2.0));
        g.setBrush(fade);
        g.drawRect(QRectF(10, 10, 19, 19));
        return true;
    }
    default:
        // Returning false lets FunctionPicture offer the id to the next group.
        return false;
    }
}

namespace {

// The wave ends at (10,25), the point where most pen pictures put their nib, so stroke and pen
// join.
QPainterPath Wave()
{
    QPainterPath s;
    s.moveTo(2, 27);
    s.cubicTo(4, 21, 7, 31, 10, 25);
    return s;
}

const QColor kNib(250, 226, 170);

void ColourPen(QPainter& g, QColor colour)
{
    g.setPen(Ink(2.6, colour));
    g.setBrush(Qt::NoBrush);
    g.drawPath(Wave());
    // At 50° in Pen's convention the body rises up and to the right from the end of the wave.
    Pen(g, QPointF(10, 25), 50, 25, 6, colour, kNib);
}

} // namespace

bool DrawPenPicture(QPainter& g, int id)
{
    switch (id) {
    case 21:   // pen: a slim nib and a fine line
        g.setPen(Ink(1.4, kInk));
        g.setBrush(Qt::NoBrush);
        g.drawPath(Wave());
        Pen(g, QPointF(10, 25), 50, 24, 5, kBlue, QColor(215, 220, 230));
        return true;
    case 22: {   // flat nib: thick down, thin across
        // Eleven copies, offset from −2.5 to 2.5 in steps of 0.5 (exact in binary), build a band
        // about 6 units tall.
        for (double dy = -2.5; dy <= 2.5; dy += 0.5) {
            g.setPen(Ink(1.0, kPurple));
            g.setBrush(Qt::NoBrush);
            g.drawPath(Wave().translated(0, dy));
        }
        g.save();
        g.translate(10, 25);
        g.rotate(-50);
        g.setPen(Ink(1.6));
        g.setBrush(kPurple);
        g.drawRoundedRect(QRectF(6, -3.5, 18, 7), 1.2, 1.2);
        g.setBrush(kInk);
        // The nib is a four-sided chisel whose tip edge runs from (0,−3.5) to (0,1.5), rather than
        // Pen's pointed cone.
        g.drawPath(Polygon({{0, -3.5}, {6, -3.5}, {6, 3.5}, {0, 1.5}}));
        g.restore();
        return true;
    }
    case 23: {   // highlighter: a wide see-through band
        // Flat caps end the band square. Alpha 150 lets the grid behind it show.
        g.setPen(QPen(QColor(250, 220, 0, 150), 7, Qt::SolidLine, Qt::FlatCap));
        g.drawLine(QPointF(2, 26), QPointF(14, 26));
        g.save();
        g.translate(14, 24);
        g.rotate(-50);
        g.setPen(Ink(1.8));
        g.setBrush(QColor(250, 230, 60));
        g.drawRoundedRect(QRectF(6, -5, 20, 10), 2, 2);
        g.setBrush(QColor(200, 170, 0));
        g.drawPath(Polygon({{0, -4}, {6, -5}, {6, 5}, {2, 3}}));
        g.restore();
        return true;
    }
    case 24: {   // texture pen: a patterned band
        // A 4 × 4 tile with a brown diagonal and a brown corner at (3,0). As the pen's brush, it
        // repeats along the whole band.
        QImage tile(4, 4, QImage::Format_ARGB32_Premultiplied);
        tile.fill(kOrange);
        for (int i = 0; i < 4; ++i)
            tile.setPixelColor(i, i, kBrown);
        tile.setPixelColor(3, 0, kBrown);
        QPen band(QBrush(tile), 5.5, Qt::SolidLine, Qt::RoundCap);
        g.setPen(band);
        g.setBrush(Qt::NoBrush);
        g.drawPath(Wave());
        Pen(g, QPointF(10, 25), 50, 24, 5, kGreen, kOrange);
        return true;
    }
    case 25: {   // writing brush: bamboo handle, hair tip, tapering stroke
        QPainterPath stroke;
        stroke.moveTo(2, 22);
        // The two curves enclose a sliver that is widest in the middle. With a dark fill it reads
        // as a tapering brush stroke.
        stroke.cubicTo(5, 20, 8, 22, 12, 27);
        stroke.cubicTo(8, 25, 5, 24, 2, 22);
        g.setPen(Ink(2.0));
        g.setBrush(kInk);
        g.drawPath(stroke);
        g.save();
        g.translate(13, 24);
        g.rotate(-55);
        g.setPen(Ink(1.5));
        g.setBrush(QColor(210, 170, 90));
        g.drawRoundedRect(QRectF(9, -2.2, 17, 4.4), 1.5, 1.5);
        g.setBrush(kBrown);
        // The brown band covers x 7 to 10.5, joining the hair tip (0 to 7.2) to the handle (from
        // 9).
        g.drawRect(QRectF(7, -2.8, 3.5, 5.6));
        QPainterPath hair;
        hair.moveTo(0, 0);
        hair.cubicTo(2, -3.5, 5, -3.2, 7.2, -2.5);
        hair.lineTo(7.2, 2.5);
        hair.cubicTo(5, 3.2, 2, 3.5, 0, 0);
        g.setBrush(QColor(30, 30, 30));
        g.drawPath(hair);
        g.restore();
        return true;
    }
    case 26: {   // smart pen: a wobbly stroke comes out a clean triangle
        Shape(g, Polygon({{8, 3}, {15, 14}, {2, 14}}), QColor(150, 220, 170), 1.8);
        g.setPen(Ink(1.0, kOrange));
        g.setBrush(kYellow);
        // The star is five-pointed, with outer radius 4.5 and inner radius 2.
        g.drawPath(Star(QPointF(24, 6), 4.5, 2));
        Pen(g, QPointF(8, 27), 45, 25, 6, kOrange, kNib);
        return true;
    }
    case 27: {   // picture pen: a trail of little pictures
        g.setPen(Ink(1.0));
        g.setBrush(kYellow);
        g.drawPath(Star(QPointF(5, 22), 3.5, 1.5));
        g.setBrush(kRed);
        QPainterPath heart;
        // The heart is four cubics, with two lobes meeting in the dip at (12,25) and the point at
        // (12,30).
        heart.moveTo(12, 30);
        heart.cubicTo(8, 27, 8, 23, 10, 23);
        heart.cubicTo(11.2, 23, 12, 24, 12, 25);
        heart.cubicTo(12, 24, 12.8, 23, 14, 23);
        heart.cubicTo(16, 23, 16, 27, 12, 30);
        g.drawPath(heart);
        g.setBrush(kGreen);
        g.drawEllipse(QPointF(4.5, 29), 2, 2);
        Pen(g, QPointF(15, 20), 45, 17, 6, kPink, kNib);
        return true;
    }
    case 28: {   // laser pointer: the device and its red spot
        // The spot's colour fades from solid at the centre to transparent at radius 6.
        QRadialGradient glow(QPointF(6, 26), 6);
        glow.setColorAt(0, QColor(255, 40, 40, 255));
        glow.setColorAt(0.4, QColor(255, 40, 40, 180));
        glow.setColorAt(1, QColor(255, 40, 40, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(glow);
        g.drawEllipse(QPointF(6, 26), 6, 6);
        QPen beam = Ink(1.5, QColor(230, 30, 30));
        beam.setDashPattern({1.5, 1.5});
        g.setPen(beam);
        g.drawLine(QPointF(8, 24), QPointF(15, 17));
        g.save();
        g.translate(15, 17);
        g.rotate(-45);
        g.setPen(Ink(1.6));
        g.setBrush(QColor(70, 76, 90));
        g.drawRoundedRect(QRectF(0, -3, 17, 6), 2.5, 2.5);
        g.setBrush(kRed);
        g.drawEllipse(QPointF(9, 0), 1.4, 1.4);
        g.restore();
        return true;
    }
    // The six colour pens are the same drawing; only the colour of the body and the stroke
    // changes.
    case 300: ColourPen(g, QColor(255, 0, 0)); return true;
    case 301: ColourPen(g, QColor(0, 0, 0)); return true;
    case 302: ColourPen(g, QColor(248, 244, 0)); return true;
    case 303: ColourPen(g, QColor(0, 0, 255)); return true;
    case 304: ColourPen(g, QColor(0, 128, 0)); return true;
    case 305: ColourPen(g, QColor(128, 0, 128)); return true;
    default:
        return false;
    }
}

namespace {

const QColor kFigure(208, 226, 250);

void Dot(QPainter& g, QPointF at)
{
    g.setPen(Ink(1.2));
    g.setBrush(kPaper);
    // Small paper-filled circles mark the end points of the line and arc pictures.
    g.drawEllipse(at, 2.2, 2.2);
}

} // namespace

bool DrawFigurePicture(QPainter& g, int id)
{
    switch (id) {
    case 31:   // line
        Line(g, QPointF(6, 26), QPointF(26, 6), 2.4);
        Dot(g, QPointF(6, 26));
        Dot(g, QPointF(26, 6));
        return true;
    case 32: Shape(g, Polygon({{16, 3}, {29, 28}, {3, 28}}), kFigure); return true;
    case 33:   // right triangle with its square corner
        Shape(g, Polygon({{4, 3}, {28, 28}, {4, 28}}), kFigure);
        g.setPen(Ink(1.3));
        g.setBrush(Qt::NoBrush);
        // The square-corner mark is 6 units on each side, in the right-angle corner at (4,28).
        g.drawPolyline(QPolygonF({QPointF(4, 22), QPointF(10, 22), QPointF(10, 28)}));
        return true;
    case 34: Shape(g, Polygon({{3, 7}, {29, 7}, {29, 25}, {3, 25}}), kFigure); return true;
    // The inner radius is 0.4 of the outer, and the first point is straight up.
    case 38: Shape(g, Star(QPointF(16, 17), 14, 5.6), QColor(252, 226, 120)); return true;
    // Starting at −90° puts the pentagon's first vertex straight up. The hexagon below starts at
    // 0°, so it has vertices left and right and flat top and bottom edges.
    case 37: Shape(g, RegularPolygon(QPointF(16, 17), 13.5, 5, -90), kFigure); return true;
    case 39: Shape(g, RegularPolygon(QPointF(16, 16), 13.5, 6, 0), kFigure); return true;
    case 40: Shape(g, Polygon({{16, 2}, {29, 16}, {16, 30}, {3, 16}}), kFigure); return true;
    case 41:
        Shape(g, Polygon({{3, 11}, {18, 11}, {18, 4}, {29, 16}, {18, 28}, {18, 21}, {3, 21}}), kFigure);
        return true;
    case 42:
        Shape(g, Polygon({{2, 16}, {10, 6}, {10, 12}, {22, 12}, {22, 6}, {30, 16}, {22, 26}, {22, 20}, {10, 20},
                          {10, 26}}),
              kFigure);
        return true;
    case 50: Shape(g, Polygon({{11, 7}, {30, 7}, {21, 25}, {2, 25}}), kFigure); return true;
    case 35:   // ellipse
        g.setPen(Ink(2.0));
        g.setBrush(kFigure);
        g.drawEllipse(QRectF(2, 8, 28, 16));
        return true;
    case 36:   // circle with its centre
        g.setPen(Ink(2.0));
        g.setBrush(kFigure);
        g.drawEllipse(QPointF(16, 16), 13, 13);
        g.setPen(Ink(1.2));
        g.drawLine(QPointF(16, 16), QPointF(29, 16));
        g.setPen(Qt::NoPen);
        g.setBrush(kInk);
        g.drawEllipse(QPointF(16, 16), 1.8, 1.8);
        return true;
    case 47:   // rounded rectangle
        g.setPen(Ink(2.0));
        g.setBrush(kFigure);
        g.drawRoundedRect(QRectF(3, 6, 26, 20), 7, 7);
        return true;
    case 44: {   // cube with its hidden edges dashed
        QPen hidden = Ink(1.2);
        hidden.setDashPattern({2, 2});
        g.setPen(hidden);
        // The dashed hidden edges are drawn first. The front face has alpha 200, so they show
        // faintly through it, and the top and side faces cover their ends.
        g.drawLine(QPointF(10, 4), QPointF(10, 21));
        g.drawLine(QPointF(10, 21), QPointF(28, 21));
        g.drawLine(QPointF(10, 21), QPointF(4, 28));
        Shape(g, Polygon({{10, 4}, {28, 4}, {22, 10}, {4, 10}}), QColor(230, 240, 252), 1.8);
        Shape(g, Polygon({{4, 10}, {22, 10}, {22, 28}, {4, 28}}), QColor(208, 226, 250, 200), 1.8);
        Shape(g, Polygon({{22, 10}, {28, 4}, {28, 22}, {22, 28}}), QColor(170, 200, 240), 1.8);
        return true;
    }
    case 46: {   // cone
        Shape(g, Polygon({{16, 2}, {28, 25}, {4, 25}}), kFigure, 1.8);
        QPen hidden = Ink(1.2);
        hidden.setDashPattern({2, 2});
        g.setPen(hidden);
        g.setBrush(Qt::NoBrush);
        // Qt angles run counter-clockwise on screen, so 0° to 180° is the far, upper half of the
        // base, drawn dashed. 180° to 360° is the near half, filled as a chord.
        g.drawArc(QRectF(4, 21, 24, 8), 0, 180 * 16);
        g.setPen(Ink(1.8));
        g.setBrush(QColor(170, 200, 240));
        g.drawChord(QRectF(4, 21, 24, 8), 180 * 16, 180 * 16);
        return true;
    }
    case 45: {   // cylinder
        g.setPen(Ink(1.8));
        g.setBrush(kFigure);
        g.drawRect(QRectF(5, 7, 22, 19));
        g.setPen(Qt::NoPen);
        // A lower half-ellipse with no pen rounds off the body's bottom in the body's colour. The
        // solid near arc and dashed far arc then outline the base.
        g.drawChord(QRectF(5, 22, 22, 8), 180 * 16, 180 * 16);
        g.setPen(Ink(1.8));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(5, 22, 22, 8), 180 * 16, 180 * 16);
        QPen hidden = Ink(1.2);
        hidden.setDashPattern({2, 2});
        g.setPen(hidden);
        g.drawArc(QRectF(5, 22, 22, 8), 0, 180 * 16);
        g.setPen(Ink(1.8));
        g.setBrush(QColor(170, 200, 240));
        // The top ellipse is drawn last, so it covers the body rectangle's upper edge.
        g.drawEllipse(QRectF(5, 3, 22, 8));
        return true;
    }
    case 48:   // arc
        g.setPen(Ink(2.4));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(3, 5, 26, 26), 20 * 16, 140 * 16);
        // The arc's circle has centre (16,18) and radius 13. y is subtracted because Qt angles are
        // counter-clockwise on a y-down screen, so 20° gives about (28.2, 13.6).
        Dot(g, QPointF(16 + 13 * std::cos(qDegreesToRadians(20.0)), 18 - 13 * std::sin(qDegreesToRadians(20.0))));
        Dot(g, QPointF(16 + 13 * std::cos(qDegreesToRadians(160.0)), 18 - 13 * std::sin(qDegreesToRadians(160.0))));
        return true;
    case 49:   // sector
        g.setPen(Ink(1.0, kGrey));
        g.setBrush(Qt::NoBrush);
        // Both shapes share the circle centred at (16,28) with radius 20. The grey arc spans 30°
        // to 150°, and the pie spans 50° to 130° inside it.
        g.drawArc(QRectF(-4, 8, 40, 40), 30 * 16, 120 * 16);
        g.setPen(Ink(2.0));
        g.setBrush(QColor(252, 226, 120));
        g.drawPie(QRectF(-4, 8, 40, 40), 50 * 16, 80 * 16);
        return true;
    case 43:   // angle: two rays and the mark between
        Line(g, QPointF(4, 27), QPointF(29, 27), 2.2);
        Line(g, QPointF(4, 27), QPointF(21, 4), 2.2);
        g.setPen(Ink(1.6, kRed));
        g.setBrush(Qt::NoBrush);
        // The arc is centred on the vertex (4,27) with radius 10. The slanted ray rises at
        // atan(23/17), about 53.5°, so a span of 54° reaches it.
        g.drawArc(QRectF(-6, 17, 20, 20), 0, 54 * 16);
        return true;
    default:
        return false;
    }
}

} // namespace uigen::pic
