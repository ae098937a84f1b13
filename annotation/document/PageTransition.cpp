/*
 * Plans and plays page transitions. Plan turns an effect number, an area and a step into frames,
 * each either a list of rectangle copies from the old or new picture or a fade alpha. ApplyFrame
 * paints one frame into a window picture. Play scales the area to device pixels, plans the frames,
 * applies each one in turn and hands the window to the show and wait callbacks. The numbered
 * PageTransitionEffect entries only forward to Play; those without an old picture pass a null
 * image, so the window starts black.
 */
#include "PageTransition.h"

#include "BaseHelpers.h"

#include <QPainter>

#include <algorithm>

namespace transition {

// Unknown effect numbers give 0, and Play then draws nothing because Plan rejects a step of 0.
int StepOf(int effect)
{
    switch (effect) {
    case 1: case 3: case 4: case 5: case 6: case 11: case 13: return 10;
    case 2: return 12;
    case 7: case 8: case 9: case 10: return 20;
    case 12: return 5;
    default: return 0;
    }
}

// These are the effects whose frames copy from OldPicture in Plan: 3 to 6 slide it out, 7 and 8
// run a pass over it, and 11 paints it under the fade.
bool UsesOldPicture(int effect)
{
    return (effect >= 3 && effect <= 8) || effect == 11;
}

namespace {

// A copy with an empty target is dropped, so the s = 0 or i = 0 frames of the loops below may
// carry no copies. The source rectangle takes the target's size at from.
void Add(Frame& f, Source src, QPoint from, const QRect& to)
{
    if (to.width() <= 0 || to.height() <= 0)
        return;
    f.copies.push_back({src, QRect(from, to.size()), to});
}

void Same(Frame& f, Source src, const QRect& r)
{
    Add(f, src, r.topLeft(), r);
}

// A frame that copies the whole area from the new picture and does not wait, so the last picture
// shown is the new page whatever rows or columns the stepping left out.
Frame Finish(const QRect& area)
{
    Frame f;
    f.wait = false;
    Same(f, NewPicture, area);
    return f;
}

} // namespace

// Example: for effect 1 with H = 100 and step 10, s runs 0, 10, …, 90. That gives 10 growing
// frames (the first with no copy), then Finish, so 11 frames in all.
std::vector<Frame> Plan(int effect, const QRect& area, int step)
{
    std::vector<Frame> frames;
    const int L = area.left(), T = area.top(), W = area.width(), H = area.height();
    const int R = L + W, B = T + H;
    if (W <= 0 || H <= 0 || step <= 0 || effect < 1 || effect > kLastEffect)
        return frames;
    switch (effect) {
    case 1:
        for (int s = 0; s <= H - step; s += step) {
            Frame f;
            Same(f, NewPicture, QRect(L, T, W, s));
            frames.push_back(f);
        }
        break;
    case 2:
        for (int s = 0; s <= W - step; s += step) {
            Frame f;
            Same(f, NewPicture, QRect(L, T, s, H));
            frames.push_back(f);
        }
        break;
    // The new picture comes in from the top. Its bottom s rows fill the top s rows of the window,
    // while the old picture is pushed down by s. Cases 4 to 6 do the same from the left, from the
    // right and from the bottom.
    case 3:
        for (int s = 0; s <= H - step; s += step) {
            Frame f;
            Add(f, NewPicture, QPoint(L, B - s), QRect(L, T, W, s));
            Add(f, OldPicture, QPoint(L, T), QRect(L, T + s, W, H - s));
            frames.push_back(f);
        }
        break;
    case 4:
        for (int s = 0; s <= W - step; s += step) {
            Frame f;
            Add(f, NewPicture, QPoint(R - s, T), QRect(L, T, s, H));
            Add(f, OldPicture, QPoint(L, T), QRect(L + s, T, W - s, H));
            frames.push_back(f);
        }
        break;
    case 5:
        for (int s = 0; s <= W - step; s += step) {
            Frame f;
            Add(f, NewPicture, QPoint(L, T), QRect(R - s, T, s, H));
            Add(f, OldPicture, QPoint(L + s, T), QRect(L, T, W - s, H));
            frames.push_back(f);
        }
        break;
    case 6:
        for (int s = 0; s <= H - step; s += step) {
            Frame f;
            Add(f, NewPicture, QPoint(L, T), QRect(L, B - s, W, s));
            Add(f, OldPicture, QPoint(L, T + s), QRect(L, T, W, H - s));
            frames.push_back(f);
        }
        break;
    // Blinds in two passes, the old picture and then the new one. Each pass has step frames; in
    // frame i every stripe of height step shows its first i rows (7) or columns (8).
    case 7:
    case 8:
        for (Source src : {OldPicture, NewPicture}) {
            for (int i = 0; i < step; ++i) {
                Frame f;
                if (effect == 7) {
                    for (int s = 0; s < H - step; s += step)
                        Same(f, src, QRect(L, T + s, W, i));
                } else {
                    for (int s = 0; s < W - step; s += step)
                        Same(f, src, QRect(L + s, T, i, H));
                }
                frames.push_back(f);
            }
        }
        break;
    // Alternate bands of height step slide in from opposite sides. Even bands take their source
    // from the right end of the picture, odd bands from the left. Bands stop short of B - 3*step,
    // so the rows below them appear only with Finish.
    case 9:
        for (int s = 0; s < W - step; s += step) {
            Frame f;
            for (int y = T; y < B - 3 * step; y += 2 * step)
                Add(f, NewPicture, QPoint(R - s, y), QRect(L, y, s, step));
            for (int y = T + step; y < B - 3 * step; y += 2 * step)
                Add(f, NewPicture, QPoint(L, y), QRect(R - s, y, s, step));
            frames.push_back(f);
        }
        break;
    case 10:
        for (int s = 0; s < H - step; s += step) {
            Frame f;
            for (int x = L; x < R - 3 * step; x += 2 * step)
                Add(f, NewPicture, QPoint(x, B - s), QRect(x, T, step, s));
            for (int x = L + step; x < R - 3 * step; x += 2 * step)
                Add(f, NewPicture, QPoint(x, T), QRect(x, B - s, step, s));
            frames.push_back(f);
        }
        break;
    // Alpha goes 0, step, … up to 255 - step. With step 10 that is 0 to 240, or 25 frames, and no
    // finishing copy follows for effects 11 to 13.
    case 11:
        for (int a = 0; a <= 255 - step; a += step) {
            Frame f;
            f.fadeAlpha = a;
            frames.push_back(f);
        }
        break;
    case 12:
        // Each strip falls from the top to its own place; only where it comes to rest
        // and the trail of its top row stay visible, so the frame copies just those.
        for (int s = 0; s <= H + step; s += step) {
            Frame f;
            // Example: T = 0, H = 100, step 5. For s = 0 and s = 5, y0 is 105 and 100, so the
            // frames are empty. For s = 10, y0 is 95: row 95 is stretched over rows 0 to 94 and
            // rows 95 to 99 are copied. The loop makes 22 frames.
            const int y0 = T + H + step - s;
            if (y0 < B) {
                if (y0 > T)
                    f.copies.push_back({NewPicture, QRect(L, y0, W, 1), QRect(L, T, W, y0 - T)});
                Same(f, NewPicture, QRect(L, y0, W, std::min(step, B - y0)));
            }
            frames.push_back(f);
        }
        break;
    case 13: {
        // The half-height grows in proportion to the half-width, so the rectangle keeps the area's
        // shape. Example: W = 200, H = 100, step 10 gives hs = 5. With L = 0, cx = 100, so n runs
        // 1 to 10 and the last rectangle is the full 200 by 100.
        const int hs = H * step / W;
        const int cx = (L + R) / 2, cy = (T + B) / 2;
        for (int n = 1; (n - 1) * step < cx; ++n) {
            Frame f;
            const int g = n * step, fh = n * hs;
            Same(f, NewPicture, QRect(cx - g, cy - fh, 2 * g, 2 * fh));
            frames.push_back(f);
        }
        break;
    }
    default:
        break;
    }
    if (effect <= 10)
        frames.push_back(Finish(area));
    return frames;
}

void ApplyFrame(const Frame& frame, QImage& window, const QImage& oldPicture, const QImage& newPicture,
                const QRect& area)
{
    QPainter p(&window);
    // Source mode makes the copies replace the window's pixels, alpha included, instead of
    // blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (frame.fadeAlpha >= 0) {
        // For a fade, the old picture is laid down first and the new one is blended over it at the
        // frame's alpha.
        p.drawImage(area, oldPicture, area);
        QImage faded = newPicture.copy(area);
        SetImageAlpha(faded, frame.fadeAlpha);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(area.topLeft(), faded);
        return;
    }
    for (const Copy& c : frame.copies) {
        const QImage& src = c.source == NewPicture ? newPicture : oldPicture;
        // Same-size copies are clipped to the source picture, and the target moves by the same
        // offset. The one-row raindrop fill is scaled into its taller target.
        if (c.from.size() == c.to.size()) {
            // Parts of the source outside the picture are left out, as are their targets.
            const QRect from = c.from.intersected(src.rect());
            if (from.isEmpty())
                continue;
            const QPoint shift = from.topLeft() - c.from.topLeft();
            p.drawImage(c.to.topLeft() + shift, src, from);
        } else {
            const QRect from = c.from.intersected(src.rect());
            if (!from.isEmpty())
                p.drawImage(c.to, src, from);
        }
    }
}

int Play(int effect, const QImage& oldPicture, const QImage& newPicture, const QRect& area, int delayMs,
         int step, const ShowFn& show, const WaitFn& wait)
{
    // The frames are planned in logical pixels and played on the pictures' device pixels,
    // so a transition takes as many frames at any pixel ratio.
    const qreal ratio = newPicture.devicePixelRatio();
    const QRect deviceArea(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                           QSize(int(area.width() * ratio), int(area.height() * ratio)));
    // Example: ratio 2, area 100 by 50 and step 10 are planned as 200 by 100 with step 20, which
    // gives the same frame count. The step never falls below 1.
    const int deviceStep = std::max(1, int(step * ratio));
    const std::vector<Frame> frames = Plan(effect, deviceArea, deviceStep);
    if (frames.empty())
        return 0;
    // With the ratio set to 1, drawImage rectangles address raw pixels, which matches the
    // device-pixel plan.
    auto atDevicePixels = [](const QImage& picture) {
        QImage plain = picture;
        plain.setDevicePixelRatio(1.0);
        return plain;
    };
    const QImage newPlain = atDevicePixels(newPicture);
    const QImage oldPlain = oldPicture.isNull() ? QImage() : atDevicePixels(oldPicture);
    // With no old picture the window is black at the new picture's size, and the window itself
    // serves as the old source.
    QImage window = oldPlain.isNull() ? QImage(newPlain.size(), QImage::Format_ARGB32_Premultiplied)
                                      : oldPlain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (oldPlain.isNull())
        window.fill(Qt::black);
    for (const Frame& f : frames) {
        window.setDevicePixelRatio(1.0);
        ApplyFrame(f, window, oldPlain.isNull() ? window : oldPlain, newPlain, deviceArea);
        // The ratio is put back before show, so the shown picture has the logical size.
        window.setDevicePixelRatio(ratio);
        if (show)
            show(window);
        // Only waiting frames are followed by the delay; the finishing copy is shown at once.
        if (f.wait && wait)
            wait(delayMs);
    }
    return int(frames.size());
}

} // namespace transition

using transition::ShowFn;
using transition::WaitFn;

namespace {
const QImage& NoPicture()
{
    // A null image for the effects that take no old picture; Play then starts from a black window.
    static const QImage none;
    return none;
}
} // namespace

#define WB_EFFECT_NEW(n)                                                                                     \
    int PageTransitionEffect##n(const QImage& newPic, const QRect& area, int delay, int step, const ShowFn& show, \
                                const WaitFn& wait)                                                          \
    {                                                                                                        \
        return transition::Play(n, NoPicture(), newPic, area, delay, step, show, wait);                     \
    }
// Entries made by this macro pass the caller's old picture; the ones chosen below are exactly the
// effects UsesOldPicture names (3 to 8 and 11).
#define WB_EFFECT_OLD(n)                                                                                     \
    int PageTransitionEffect##n(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay,    \
                                int step, const ShowFn& show, const WaitFn& wait)                            \
    {                                                                                                        \
        return transition::Play(n, oldPic, newPic, area, delay, step, show, wait);                          \
    }

WB_EFFECT_NEW(1)
WB_EFFECT_NEW(2)
WB_EFFECT_OLD(3)
WB_EFFECT_OLD(4)
WB_EFFECT_OLD(5)
WB_EFFECT_OLD(6)
WB_EFFECT_OLD(7)
WB_EFFECT_OLD(8)
WB_EFFECT_NEW(9)
WB_EFFECT_NEW(10)
WB_EFFECT_OLD(11)
WB_EFFECT_NEW(12)
WB_EFFECT_NEW(13)
