// Pictures of the insert, eraser, tool, capture, recorder and view functions.

#include "uigen_pictures.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

namespace uigen::pic {

namespace {

// Fills the frame `r` with sky blue, then draws a green hill and a sun. Every point is a fraction
// of `r`, so the picture scales with the rectangle. For (3, 6, 26, 20), the first peak lands at
// (12.1, 14).
void Landscape(QPainter& g, const QRectF& r)
{
    g.setPen(Ink(2.0));
    g.setBrush(QColor(190, 225, 250));
    g.drawRect(r);
    g.setPen(Ink(1.3));
    g.setBrush(kGreen);
    // The hill starts and ends 1 unit inside the bottom corners, so its outline stays within the
    // frame's 2.0 stroke.
    g.drawPath(Polygon({{r.left() + 1, r.bottom() - 1},
                        {r.left() + r.width() * 0.35, r.top() + r.height() * 0.4},
                        {r.left() + r.width() * 0.55, r.top() + r.height() * 0.7},
                        {r.left() + r.width() * 0.7, r.top() + r.height() * 0.5},
                        {r.right() - 1, r.bottom() - 1}}));
    g.setPen(Qt::NoPen);
    g.setBrush(kOrange);
    // The sun sits 22% of the width in from the right and 28% down: (23.28, 11.6) for the
    // rectangle above. Its radius stays 2.5 whatever the size of `r`.
    g.drawEllipse(QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.28), 2.5, 2.5);
}

// Draws `count` grey lines `step` apart, starting at `top`. Only the last one stops 4 short of
// `right`, like the end of a paragraph. For (9, 23, 13, 4, 4) the lines fall at y 13, 17, 21 and
// 25, and the last ends at x 19. A count of 0 draws nothing.
void TextLines(QPainter& g, double left, double right, double top, int count, double step)
{
    g.setPen(Ink(1.4, kGrey));
    for (int i = 0; i < count; ++i)
        g.drawLine(QPointF(left, top + i * step), QPointF(right - (i == count - 1 ? 4 : 0), top + i * step));
}

void Eraser(QPainter& g, QPointF centre, double angle, double scale)
{
    // Translate, then rotate, then scale: the eraser is drawn about the origin in its own units
    // and lands centred on `centre`. `save`/`restore` keep the transform from leaking into the
    // caller's later drawing.
    g.save();
    g.translate(centre);
    g.rotate(angle);
    g.scale(scale, scale);
    // The width is divided by `scale` so the outline still measures 1.8 after scaling. At 0.8 it
    // is drawn 2.25 wide in local units.
    g.setPen(Ink(1.8 / scale));
    g.setBrush(kPink);
    g.drawRoundedRect(QRectF(-7, -4, 14, 8), 1.5, 1.5);
    g.setBrush(kBlue);
    // The blue band is painted over the left 5 units of the pink body, which was drawn first.
    g.drawRoundedRect(QRectF(-7, -4, 5, 8), 1.5, 1.5);
    g.restore();
}

// The square an eraser of that size wipes, dashed, with the eraser at its corner.
void SizedEraser(QPainter& g, double side)
{
    // The bottom edge is fixed at y 29, so a larger `side` grows the square upward and rightward
    // from (3, 29). A side of 7 gives top 22 and right 10.
    const QRectF wiped(3, 29 - side, side, side);
    QPen dash = Ink(1.5);
    dash.setDashPattern({2, 1.5});
    g.setPen(dash);
    g.setBrush(QColor(240, 146, 168, 90));
    g.drawRect(wiped);
    // The eraser goes 3 right of and 3 above the square's top-right corner. The clamps keep it at
    // x ≥ 18 and y ≤ 14 for small squares. Side 7: max(10, 15) + 3 = 18 and min(22, 17) − 3 = 14.
    // Side 19: right 22 gives x 25, top 10 gives y 7.
    Eraser(g, QPointF(std::max(wiped.right(), 15.0) + 3, std::min(wiped.top(), 17.0) - 3), -35, 1.0);
}

void Camera(QPainter& g, const QRectF& body, QColor fill)
{
    g.setPen(Ink(2.0));
    g.setBrush(fill);
    // The hump spans 30% to 75% of the width and rises 3 above the top. It is drawn before the
    // body so the body covers its base.
    g.drawPath(Polygon({{body.left() + body.width() * 0.3, body.top()},
                        {body.left() + body.width() * 0.4, body.top() - 3},
                        {body.left() + body.width() * 0.65, body.top() - 3},
                        {body.left() + body.width() * 0.75, body.top()}}));
    g.drawRoundedRect(body, 2, 2);
    // The lens centre is nudged 0.5 down. Its radius is 32% of the body height, and the dark pupil
    // is half of that: a 10-high body gives 3.2 and 1.6.
    const QPointF c = body.center() + QPointF(0, 0.5);
    const double r = body.height() * 0.32;
    g.setBrush(kPaper);
    g.drawEllipse(c, r, r);
    g.setBrush(kInk);
    g.drawEllipse(c, r * 0.5, r * 0.5);
}

void SoundWaves(QPainter& g, QPointF from)
{
    g.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // Radii are 4, 8 and 12, all centred on `from`. Qt's angles are in sixteenths of a degree,
        // counterclockwise from three o'clock, so each arc spans −45° to +45° and opens to the
        // right. Only the outermost arc is blue.
        const double r = 4 + i * 4;
        g.setPen(Ink(1.8, i == 2 ? kBlue : kInk));
        g.drawArc(QRectF(from.x() - r, from.y() - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
}

} // namespace

// Draws the picture for `id` and returns true. Any other id reaches `default` and returns false
// without touching `g`.
bool DrawInsertPicture(QPainter& g, int id)
{
    switch (id) {
    case 61:   // pictures
        Landscape(g, QRectF(3, 6, 26, 20));
        return true;
    case 62: {   // text: a text box with its letter
        QPen frame = Ink(1.5, kBlue);
        frame.setDashPattern({2, 1.5});
        g.setPen(frame);
        g.setBrush(kPaper);
        g.drawRect(QRectF(3, 3, 26, 26));
        g.setPen(Qt::NoPen);
        g.setBrush(kInk);
        // The letter is a single filled polygon with no pen, and it is mirror-symmetric about x 16
        // (8/24, 9.5/22.5, 11.5/20.5, 14/18).
        g.drawPath(Polygon({{8, 7}, {24, 7}, {24, 12}, {22.5, 12}, {21.5, 10}, {18, 10}, {18, 23}, {20.5, 24},
                            {20.5, 26}, {11.5, 26}, {11.5, 24}, {14, 23}, {14, 10}, {10.5, 10}, {9.5, 12},
                            {8, 12}}));
        return true;
    }
    case 63: {   // video: a film frame with the play mark
        g.setPen(Ink(2.0));
        g.setBrush(QColor(60, 66, 80));
        g.drawRoundedRect(QRectF(2, 6, 28, 20), 2, 2);
        g.setPen(Qt::NoPen);
        g.setBrush(kPaper);
        // Six holes go along the top and six along the bottom, 4.5 apart from x 4. The last ends
        // at 28.9, inside the frame's right edge at 30.
        for (int i = 0; i < 6; ++i) {
            g.drawRect(QRectF(4 + i * 4.5, 7.5, 2.4, 2));
            g.drawRect(QRectF(4 + i * 4.5, 22.5, 2.4, 2));
        }
        g.setPen(Ink(1.2));
        g.setBrush(kGreen);
        g.drawPath(Polygon({{13, 11.5}, {21, 16}, {13, 20.5}}));
        return true;
    }
    case 64: {   // animation: a ball moving along its path
        QPen trail = Ink(1.6);
        trail.setDashPattern({1.6, 1.4});
        g.setPen(trail);
        g.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(3, 27);
        // The dashed trail runs from the bottom-left corner to (19, 18), near the ball. A
        // translucent ghost ball at (9, 21) marks an earlier position.
        path.cubicTo(6, 12, 14, 30, 19, 18);
        g.drawPath(path);
        g.setPen(Ink(1.4, QColor(222, 52, 52, 170)));
        g.setBrush(QColor(222, 52, 52, 110));
        g.drawEllipse(QPointF(9, 21), 3, 3);
        // The gradient centre (22, 10) sits up and to the left of the ball's centre (23.5, 11.5),
        // which puts the light spot off-centre. Its radius of 7 exceeds the ball's 6, so pure
        // `kRed` lies just outside the disc.
        QRadialGradient ball(QPointF(22, 10), 7);
        ball.setColorAt(0, QColor(255, 170, 170));
        ball.setColorAt(1, kRed);
        g.setPen(Ink(1.8));
        g.setBrush(ball);
        g.drawEllipse(QPointF(23.5, 11.5), 6, 6);
        g.setPen(Ink(1.8, kOrange));
        // The two orange strokes behind the ball read as motion marks.
        g.drawLine(QPointF(12, 8), QPointF(16, 9));
        g.drawLine(QPointF(11, 13), QPointF(15.5, 13.5));
        return true;
    }
    case 65: {   // office file: a document with its coloured head band
        Page(g, QRectF(6, 3, 20, 26), kPaper);
        g.fillRect(QRectF(7, 4, 12, 5), QColor(40, 90, 180));
        // Four lines at y 13, 17, 21 and 25 sit under the head band.
        TextLines(g, 9, 23, 13, 4, 4);
        return true;
    }
    case 66: {   // cover: a grey card laid over the page
        Page(g, QRectF(4, 3, 20, 26), kPaper);
        TextLines(g, 7, 20, 9, 2, 4);
        // `save`/`restore` confine the turn to the card. The card runs −13 to 11 across, so it
        // sits 1 unit left of the pivot (18, 21).
        g.save();
        g.translate(18, 21);
        g.rotate(-12);
        g.setPen(Ink(1.8));
        g.setBrush(QColor(150, 156, 168));
        g.drawRect(QRectF(-13, -6, 24, 12));
        g.setPen(Ink(1.0, QColor(200, 205, 215)));
        // Five hatch lines, each rising 4 across its 10-unit height, stay within the card's ±6
        // height.
        for (int i = 0; i < 5; ++i)
            g.drawLine(QPointF(-11 + i * 5, 5), QPointF(-7 + i * 5, -5));
        g.restore();
        return true;
    }
    case 68: {   // table
        // The header band is filled without a pen and before the grid, so the grid's outline is
        // drawn over it.
        g.setPen(Qt::NoPen);
        g.setBrush(kBlue);
        g.drawRect(QRectF(3, 5, 26, 6));
        g.setPen(Ink(1.6));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(3, 5, 26, 22));
        // The band is 6 high (5 to 11). The two rows below are 5.5 each, plus the last from 22 to
        // 27. The columns at 11.7 and 20.3 split the 26-unit width into thirds.
        for (double y : {11.0, 16.5, 22.0})
            g.drawLine(QPointF(3, y), QPointF(29, y));
        for (double x : {11.7, 20.3})
            g.drawLine(QPointF(x, 5), QPointF(x, 27));
        return true;
    }
    case 69: {   // chart
        const QColor bars[3] = {kBlue, kOrange, kGreen};
        const double heights[3] = {12, 20, 8};
        for (int i = 0; i < 3; ++i) {
            g.setPen(Ink(1.4));
            g.setBrush(bars[i]);
            // The bars are 5 wide and 7 apart from x 8, and each stands on y 27. Heights 12, 20
            // and 8 give tops at 15, 7 and 19.
            g.drawRect(QRectF(8 + i * 7, 27 - heights[i], 5, heights[i]));
        }
        g.setPen(Ink(2.0));
        // The axes are drawn after the bars so their strokes overlay the bars' bases.
        g.drawLine(QPointF(4, 3), QPointF(4, 27));
        g.drawLine(QPointF(4, 27), QPointF(30, 27));
        return true;
    }
    case 130: {   // notes into the office document
        Page(g, QRectF(12, 3, 17, 22), kPaper);
        g.fillRect(QRectF(13, 4, 10, 4), QColor(40, 90, 180));
        QPainterPath note;
        note.moveTo(15, 17);
        note.cubicTo(17, 11, 19, 21, 21, 14);
        note.cubicTo(22, 11, 24, 19, 26, 15);
        g.setPen(Ink(1.6, kRed));
        g.setBrush(Qt::NoBrush);
        g.drawPath(note);
        g.setPen(Ink(1.4));
        g.setBrush(kGreen);
        // The green arrow's tip is at (16, 22). Its shaft runs from x 2 and its head widens at x
        // 9, so it points right, into the page.
        g.drawPath(Polygon({{16, 22}, {9, 15}, {9, 19}, {2, 19}, {2, 25}, {9, 25}, {9, 29}}));
        return true;
    }
    default:
        return false;
    }
}

// Uses the same contract as `DrawInsertPicture`: true for a drawn id, false otherwise. The order
// of cases in the switch has no effect.
bool DrawToolPicture(QPainter& g, int id)
{
    switch (id) {
    // ---- erasers ----
    case 71: {   // lasso eraser: a dashed loop around the objects it removes
        g.setPen(Ink(1.4));
        g.setBrush(kYellow);
        g.drawPath(Star(QPointF(12, 13), 5, 2.2));
        g.setBrush(kGreen);
        g.drawEllipse(QPointF(19, 17), 3, 3);
        QPen loop = Ink(1.8, kRed);
        loop.setDashPattern({2, 1.5});
        g.setPen(loop);
        g.setBrush(Qt::NoBrush);
        QPainterPath lasso;
        // The loop goes round both objects, drawn first, and ends at (12, 19) inside itself,
        // leaving an open tail that starts at (8, 26).
        lasso.moveTo(8, 26);
        lasso.cubicTo(0, 20, 2, 4, 15, 4);
        lasso.cubicTo(28, 4, 29, 20, 18, 23);
        lasso.cubicTo(13, 24, 9, 22, 12, 19);
        g.drawPath(lasso);
        Eraser(g, QPointF(23, 26), -35, 0.8);
        return true;
    }
    // Three preset sizes share `SizedEraser`: side 7, 13 and 19.
    case 72: SizedEraser(g, 7); return true;
    case 73: SizedEraser(g, 13); return true;
    case 74: SizedEraser(g, 19); return true;
    case 75: {   // cover eraser: scratching the grey cover away
        g.setPen(Ink(1.8));
        g.setBrush(QColor(150, 156, 168));
        g.drawRect(QRectF(3, 5, 26, 20));
        QPainterPath scratch;
        scratch.moveTo(6, 20);
        // The same stroke is drawn twice, first 4.5 wide in paper colour as the cleared band, then
        // 1.3 wide in yellow along its middle.
        scratch.cubicTo(9, 8, 12, 22, 16, 11);
        g.setPen(QPen(kPaper, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(Qt::NoBrush);
        g.drawPath(scratch);
        g.setPen(Ink(1.3, kYellow));
        g.drawPath(scratch);
        Eraser(g, QPointF(21, 14), -35, 0.9);
        return true;
    }

    // ---- tools ----
    case 81: {   // spotlight: a bright disc on a darkened screen
        g.setPen(Ink(2.0));
        g.setBrush(QColor(30, 36, 56));
        g.drawRoundedRect(QRectF(2, 4, 28, 24), 2, 2);
        // The gradient radius of 9 is just beyond the disc's 8.5, so the disc's edge shows colour
        // near the last stop without fully reaching it.
        QRadialGradient spot(QPointF(14, 15), 9);
        spot.setColorAt(0, QColor(255, 255, 230));
        spot.setColorAt(0.75, QColor(255, 240, 150));
        spot.setColorAt(1, QColor(255, 220, 90));
        g.setPen(Ink(1.2, kYellow));
        g.setBrush(spot);
        g.drawEllipse(QPointF(14, 15), 8.5, 8.5);
        return true;
    }
    case 82: {   // screen curtain: a blind drawn half way down the screen
        g.setPen(Ink(2.0));
        g.setBrush(QColor(190, 225, 250));
        g.drawRect(QRectF(3, 4, 26, 24));
        // The horizontal gradient is dark at x 3 and 29 and light at 16, like folded cloth. The
        // curtain covers the top 14 of the screen's 24; the cord hangs from its edge at y 18 to
        // the knob at y 24.5.
        QLinearGradient cloth(3, 0, 29, 0);
        cloth.setColorAt(0, QColor(120, 60, 150));
        cloth.setColorAt(0.5, QColor(170, 100, 200));
        cloth.setColorAt(1, QColor(120, 60, 150));
        g.setBrush(cloth);
        g.drawRect(QRectF(3, 4, 26, 14));
        g.setPen(Ink(1.5));
        g.drawLine(QPointF(16, 18), QPointF(16, 23));
        g.setBrush(kYellow);
        g.drawEllipse(QPointF(16, 24.5), 1.8, 1.8);
        return true;
    }
    case 83:   // magnifier: something small seen large
        Magnifier(g, QPointF(13, 13), 10, QColor(200, 230, 255));
        g.setPen(Ink(1.2));
        g.setBrush(kYellow);
        g.drawPath(Star(QPointF(13, 13.5), 6.5, 2.8));
        return true;
    case 85: {   // ruler
        g.save();
        // Rotation is about (16, 16). A negative angle turns counterclockwise on the y-down
        // screen.
        g.translate(16, 16);
        g.rotate(-40);
        g.setPen(Ink(1.8));
        g.setBrush(kYellow);
        g.drawRect(QRectF(-15, -5, 30, 10));
        g.setPen(Ink(1.2));
        for (int i = 0; i < 9; ++i) {
            const double x = -12 + i * 3;
            // Nine ticks at x −12 to 12. Even `i` gives the long tick (to −1, 4 long), odd `i` the
            // short one (to −2.5).
            g.drawLine(QPointF(x, -5), QPointF(x, i % 2 ? -2.5 : -1));
        }
        g.restore();
        return true;
    }
    case 86: {   // protractor
        g.setPen(Ink(2.0));
        g.setBrush(QColor(200, 230, 255, 200));
        // The chord's circle is centred at (16, 20) with radius 14, and 0 to 180 degrees gives its
        // upper half.
        g.drawChord(QRectF(2, 6, 28, 28), 0, 180 * 16);
        g.setPen(Ink(1.2));
        for (int i = 1; i < 12; ++i) {
            const double a = qDegreesToRadians(i * 15.0);
            const double r1 = i % 3 ? 11.5 : 9;
            // Ticks fall every 15° for `i` 1 to 11 and run in from radius 14. The 45°, 90° and
            // 135° ticks reach radius 9, the others 11.5. The y term is subtracted because screen
            // y points down, so i = 6 draws from (16, 6) to (16, 11).
            g.drawLine(QPointF(16 + 14 * std::cos(a), 20 - 14 * std::sin(a)),
                       QPointF(16 + r1 * std::cos(a), 20 - r1 * std::sin(a)));
        }
        g.setBrush(kPaper);
        // A small paper half-disc of radius 5 covers the centre before the red arm is drawn from
        // it.
        g.drawChord(QRectF(11, 15, 10, 10), 0, 180 * 16);
        Line(g, QPointF(16, 20), QPointF(24, 11), 1.5, kRed);
        return true;
    }
    case 87: {   // compasses drawing an arc
        g.setPen(Ink(1.5, kGrey));
        g.setBrush(Qt::NoBrush);
        // The circle is centred at (16.5, 29) with radius 19. Drawn from 55° to 125°, it arches
        // over the top like the path of the compasses' point.
        g.drawArc(QRectF(-3, 10, 38, 38), 55 * 16, 70 * 16);
        Line(g, QPointF(16, 7), QPointF(7, 28), 2.6);
        Line(g, QPointF(16, 7), QPointF(24, 25), 2.6);
        Line(g, QPointF(24, 25), QPointF(25, 29), 1.8, kRed);
        g.setPen(Ink(1.6));
        g.setBrush(kOrange);
        g.drawEllipse(QPointF(16, 6.5), 3, 3);
        Line(g, QPointF(16, 3.5), QPointF(16, 1.5), 2);
        Line(g, QPointF(11, 19), QPointF(20.5, 17.5), 1.4);
        return true;
    }
    case 88: {   // set square: a right triangle with its window
        // The inner triangle lies wholly inside the outer one. With `OddEvenFill` it becomes a
        // hole instead of a second fill.
        QPainterPath square = Polygon({{4, 3}, {29, 28}, {4, 28}});
        square.addPath(Polygon({{9, 14}, {17, 23}, {9, 23}}));
        square.setFillRule(Qt::OddEvenFill);
        Shape(g, square, QColor(120, 200, 160, 200), 1.8);
        g.setPen(Ink(1.0));
        // Six short ticks at y 6 to 26 sit on the vertical edge at x 4.
        for (int i = 0; i < 6; ++i)
            g.drawLine(QPointF(4, 6 + i * 4), QPointF(6.5, 6 + i * 4));
        return true;
    }
    case 90: {   // camera viewer: the video camera
        g.setPen(Ink(2.0));
        g.setBrush(QColor(80, 90, 110));
        g.drawRoundedRect(QRectF(2, 10, 19, 15), 2.5, 2.5);
        g.setBrush(QColor(120, 130, 150));
        g.drawPath(Polygon({{21, 15}, {30, 9}, {30, 26}, {21, 20}}));
        g.setBrush(kRed);
        g.setPen(Ink(1.0));
        g.drawEllipse(QPointF(6.5, 14.5), 1.8, 1.8);
        g.setPen(Ink(1.6));
        g.setBrush(QColor(80, 90, 110));
        g.drawEllipse(QPointF(7, 6), 3.5, 3.5);
        g.drawEllipse(QPointF(15, 6), 3.5, 3.5);
        return true;
    }
    case 92: {   // dice: a die showing five
        g.setPen(Ink(2.0));
        g.setBrush(kPaper);
        // The top face comes first, then the grey side, then the front. The front is drawn last so
        // its outline covers the edges it shares with the others.
        g.drawPath(Polygon({{4, 10}, {10, 4}, {28, 4}, {22, 10}}));
        g.setBrush(kGrey);
        g.drawPath(Polygon({{22, 10}, {28, 4}, {28, 22}, {22, 28}}));
        g.setBrush(kPaper);
        g.drawRoundedRect(QRectF(4, 10, 18, 18), 2, 2);
        g.setPen(Qt::NoPen);
        g.setBrush(kRed);
        for (QPointF pip : {QPointF(8.5, 14.5), QPointF(17.5, 14.5), QPointF(13, 19), QPointF(8.5, 23.5),
                            QPointF(17.5, 23.5)})
            g.drawEllipse(pip, 1.8, 1.8);
        return true;
    }
    case 93: {   // mathematics tool: the four operations
        g.setPen(Ink(2.0));
        g.setBrush(kLight);
        // Two lines quarter the tile. Blue plus and minus go in the top quadrants; red times and
        // divide go in the bottom ones.
        g.drawRoundedRect(QRectF(2, 2, 28, 28), 3, 3);
        g.drawLine(QPointF(16, 3), QPointF(16, 29));
        g.drawLine(QPointF(3, 16), QPointF(29, 16));
        g.setPen(Ink(2.2, kBlue));
        g.drawLine(QPointF(6, 9), QPointF(12, 9));
        g.drawLine(QPointF(9, 6), QPointF(9, 12));
        g.drawLine(QPointF(20, 9), QPointF(26, 9));
        g.setPen(Ink(2.2, kRed));
        g.drawLine(QPointF(6.5, 20.5), QPointF(11.5, 25.5));
        g.drawLine(QPointF(6.5, 25.5), QPointF(11.5, 20.5));
        g.drawLine(QPointF(20, 23), QPointF(26, 23));
        g.setPen(Qt::NoPen);
        g.setBrush(kRed);
        g.drawEllipse(QPointF(23, 20), 1.2, 1.2);
        g.drawEllipse(QPointF(23, 26), 1.2, 1.2);
        return true;
    }
    case 84: {   // screen camera: cutting a shot out of the screen
        // The capture area gets a translucent white fill and a red dashed outline. The camera
        // overlaps the monitor's lower right.
        Monitor(g, QRectF(3, 3, 26, 19), QColor(190, 225, 250));
        QPen marquee = Ink(1.5, kRed);
        marquee.setDashPattern({2, 1.5});
        g.setPen(marquee);
        g.setBrush(QColor(255, 255, 255, 160));
        g.drawRect(QRectF(7, 7, 13, 10));
        Camera(g, QRectF(17, 15, 13, 10), kGrey);
        return true;
    }
    case 89:   // screen recorder: the screen with the record mark
        Monitor(g, QRectF(3, 3, 26, 19), QColor(190, 225, 250));
        g.setPen(Ink(1.5));
        g.setBrush(kPaper);
        g.drawRect(QRectF(6, 6, 10, 7));
        Badge(g, QPointF(22, 19), 6.5, kRed, 0);
        return true;
    case 91: {   // fill: a tipping paint bucket
        g.save();
        // The handle arc, body and blue mouth are all drawn in the turned frame about (13, 16).
        // The mouth ellipse comes last so it covers the body's top. The drop is drawn after
        // `restore`, in plain coordinates.
        g.translate(13, 16);
        g.rotate(-30);
        g.setPen(Ink(2.0));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(-8, -15, 16, 14), 0, 180 * 16);
        g.setBrush(kGrey);
        g.drawPath(Polygon({{-8, -8}, {8, -8}, {6, 9}, {-6, 9}}));
        g.setBrush(kBlue);
        g.drawEllipse(QRectF(-8, -10.5, 16, 5));
        g.restore();
        QPainterPath drop;
        drop.moveTo(26, 17);
        // The three curves return to (26, 17), so the drop is a closed shape that can be filled.
        drop.cubicTo(24, 22, 22, 25, 25, 28);
        drop.cubicTo(28, 30, 31, 26, 29, 23);
        drop.cubicTo(28, 21, 27, 20, 26, 17);
        g.setPen(Ink(1.5));
        g.setBrush(kBlue);
        g.drawPath(drop);
        return true;
    }
    case 94: {   // handwriting input: writing on a pad
        g.setPen(Ink(2.0));
        g.setBrush(QColor(235, 240, 248));
        g.drawRoundedRect(QRectF(2, 6, 22, 24), 2.5, 2.5);
        QPainterPath hand;
        hand.moveTo(5, 21);
        hand.cubicTo(7, 12, 9, 12, 9, 18);
        hand.cubicTo(9, 24, 12, 12, 14, 18);
        hand.cubicTo(15, 22, 17, 19, 18, 17);
        g.setPen(Ink(1.6, kBlue));
        g.setBrush(Qt::NoBrush);
        g.drawPath(hand);
        // The pen is placed at (18, 17), the last point of the handwriting stroke.
        Pen(g, QPointF(18, 17), 60, 16, 4.5, kInk, QColor(215, 220, 230));
        return true;
    }
    case 95:   // webcam photo
        Camera(g, QRectF(3, 10, 26, 17), QColor(120, 130, 150));
        g.setPen(Ink(1.0));
        g.setBrush(kYellow);
        g.drawRect(QRectF(23, 12, 4, 2.5));
        return true;
    case 137: {   // read aloud: the loudspeaker
        // The waves start at (16, 16), the middle of the cone's right edge.
        Shape(g, Polygon({{3, 12}, {9, 12}, {16, 5}, {16, 27}, {9, 20}, {3, 20}}), kLight);
        SoundWaves(g, QPointF(16, 16));
        return true;
    }

    // ---- the screen-capture bar ----
    case 160: {   // a rectangle
        QPen marquee = Ink(1.8, kInk);
        marquee.setDashPattern({2, 1.5});
        g.setPen(marquee);
        g.setBrush(QColor(64, 128, 224, 50));
        g.drawRect(QRectF(4, 6, 22, 18));
        g.setPen(Ink(1.2));
        g.setBrush(kPaper);
        // The four 4 × 4 handles are centred on the marquee's corners. The red line leaves the
        // bottom-right one.
        for (QPointF h : {QPointF(4, 6), QPointF(26, 6), QPointF(4, 24), QPointF(26, 24)})
            g.drawRect(QRectF(h.x() - 2, h.y() - 2, 4, 4));
        Line(g, QPointF(26, 24), QPointF(30, 30), 1.6, kRed);
        return true;
    }
    case 161: {   // the whole screen
        Monitor(g, QRectF(3, 3, 26, 19), QColor(190, 225, 250));
        g.setPen(Ink(1.5, kRed));
        const QPointF corners[4] = {{6, 6}, {26, 6}, {6, 19}, {26, 19}};
        const QPointF inner[4] = {{11, 10}, {21, 10}, {11, 15}, {21, 15}};
        for (int i = 0; i < 4; ++i) {
            // Each pass draws a line from the inner point out to a corner, then its head. The pen
            // is set again after each `ArrowHead` so every line starts from the same red 1.5 pen,
            // whatever `ArrowHead` leaves on `g`.
            g.drawLine(inner[i], corners[i]);
            ArrowHead(g, inner[i], corners[i], 3.5, kRed);
            g.setPen(Ink(1.5, kRed));
        }
        return true;
    }
    case 162: {   // a free outline
        QPen marquee = Ink(1.8, kInk);
        marquee.setDashPattern({2, 1.5});
        g.setPen(marquee);
        g.setBrush(QColor(64, 128, 224, 50));
        QPainterPath outline;
        // The four curves close back at (6, 14). The pen sits at (24, 20), where the second curve
        // ends.
        outline.moveTo(6, 14);
        outline.cubicTo(4, 5, 16, 2, 20, 8);
        outline.cubicTo(27, 6, 30, 16, 24, 20);
        outline.cubicTo(22, 28, 10, 29, 9, 22);
        outline.cubicTo(4, 21, 4, 17, 6, 14);
        g.drawPath(outline);
        Pen(g, QPointF(24, 20), 55, 12, 4, kRed, QColor(250, 226, 170));
        return true;
    }
    case 163:   // capture source: the screen
        Monitor(g, QRectF(3, 4, 26, 18), QColor(70, 130, 200));
        g.setPen(Ink(1.2));
        g.setBrush(kPaper);
        g.drawRect(QRectF(7, 8, 9, 6));
        g.setBrush(kYellow);
        // The yellow window is drawn second, so it overlaps the white one.
        g.drawRect(QRectF(15, 12, 9, 6));
        return true;
    case 164: {   // capture source: the page
        Page(g, QRectF(6, 3, 20, 26), kPaper);
        QPainterPath ink;
        ink.moveTo(9, 20);
        ink.cubicTo(12, 12, 15, 25, 18, 16);
        g.setPen(Ink(1.8, kRed));
        g.setBrush(Qt::NoBrush);
        g.drawPath(ink);
        // With a count of 1 the single line is also the last one, so it is shortened by 4 and ends
        // at x 18.
        TextLines(g, 9, 22, 10, 1, 4);
        return true;
    }
    default:
        return false;
    }
}

// Uses the same contract as the other `Draw…Picture` functions: true when `id` is drawn here.
bool DrawPlayerPicture(QPainter& g, int id)
{
    switch (id) {
    case 101:   // start recording
        g.setPen(Ink(2.0));
        g.setBrush(kPaper);
        g.drawEllipse(QPointF(16, 16), 13, 13);
        g.setPen(Qt::NoPen);
        g.setBrush(kRed);
        g.drawEllipse(QPointF(16, 16), 8, 8);
        return true;
    case 102:   // play
        Shape(g, Polygon({{7, 3}, {28, 16}, {7, 29}}), kGreen);
        return true;
    case 103:   // pause
        g.setPen(Ink(2.0));
        g.setBrush(kBlue);
        g.drawRoundedRect(QRectF(6, 4, 7, 24), 1.5, 1.5);
        g.drawRoundedRect(QRectF(19, 4, 7, 24), 1.5, 1.5);
        return true;
    case 104:   // stop
        g.setPen(Ink(2.0));
        g.setBrush(QColor(70, 76, 90));
        g.drawRoundedRect(QRectF(5, 5, 22, 22), 2.5, 2.5);
        return true;
    case 105: {   // save the recording: the disk
        // The disk's top-right corner is cut off between (24, 3) and (29, 8). The shutter, label
        // and dark slot are laid over it, and the red badge sits on the label.
        Shape(g, Polygon({{3, 3}, {24, 3}, {29, 8}, {29, 29}, {3, 29}}), kBlue);
        g.setPen(Ink(1.5));
        g.setBrush(kPaper);
        g.drawRect(QRectF(8, 3, 13, 8));
        g.drawRect(QRectF(7, 17, 18, 12));
        g.setBrush(kInk);
        g.drawRect(QRectF(16, 5, 3, 4));
        Badge(g, QPointF(16, 23), 3.5, kRed, 0);
        return true;
    }
    case 106: {   // open a recording: the folder
        // The back of the folder is drawn first, then the lighter front flap over its lower part.
        Shape(g, Polygon({{2, 7}, {11, 7}, {14, 10}, {26, 10}, {26, 27}, {2, 27}}), QColor(230, 180, 70));
        Shape(g, Polygon({{6, 14}, {30, 14}, {26, 27}, {2, 27}}), QColor(250, 210, 100));
        Badge(g, QPointF(16, 20.5), 3.5, kRed, 0);
        return true;
    }
    case 111:   // zoom in
        Magnifier(g, QPointF(13, 13), 9.5, kPaper);
        Line(g, QPointF(8, 13), QPointF(18, 13), 3.2, kGreen);
        // Zoom in and zoom out share the same lens. Only the green plus or the red minus differs.
        Line(g, QPointF(13, 8), QPointF(13, 18), 3.2, kGreen);
        return true;
    case 112:   // zoom out
        Magnifier(g, QPointF(13, 13), 9.5, kPaper);
        Line(g, QPointF(8, 13), QPointF(18, 13), 3.2, kRed);
        return true;
    case 113: {   // pan: arrows to all four sides
        Line(g, QPointF(16, 6), QPointF(16, 26), 2.2);
        Line(g, QPointF(6, 16), QPointF(26, 16), 2.2);
        // All four heads start from the centre (16, 16) and point to the middle of one edge.
        ArrowHead(g, QPointF(16, 16), QPointF(16, 2), 7, kBlue);
        ArrowHead(g, QPointF(16, 16), QPointF(16, 30), 7, kBlue);
        ArrowHead(g, QPointF(16, 16), QPointF(2, 16), 7, kBlue);
        ArrowHead(g, QPointF(16, 16), QPointF(30, 16), 7, kBlue);
        return true;
    }
    case 114: {   // reset the view: the page framed again, with a turn arrow
        g.setPen(Ink(1.8));
        g.setBrush(kLight);
        g.drawRect(QRectF(10, 10, 12, 12));
        g.setPen(Ink(2.4, kGreen));
        g.setBrush(Qt::NoBrush);
        // The arc starts at 110° and sweeps 300° counterclockwise to 50°, leaving a 60° gap at the
        // top.
        g.drawArc(QRectF(3, 3, 26, 26), 110 * 16, 300 * 16);
        const double a = qDegreesToRadians(110.0);
        // This is the arc's 110° end on the radius-13 circle about (16, 16): about (11.55, 3.78).
        // The arrow head is placed just beside it.
        const QPointF end(16 + 13 * std::cos(a), 16 - 13 * std::sin(a));
        ArrowHead(g, end + QPointF(-4, -2), end + QPointF(-1, 0.5), 7, kGreen);
        return true;
    }
    default:
        return false;
    }
}

} // namespace uigen::pic
