#pragma once
// Page transition effects: short sequences of frames that bring the new page's picture
// onto the window, some sliding the old picture out. An effect is planned as frames of
// rectangle copies, so what each frame shows can be checked without a window.

#include <QImage>
#include <QRect>

#include <functional>
#include <vector>

namespace transition {

enum Source { NewPicture = 0, OldPicture = 1 };

// Copies the source rectangle of a picture to the target rectangle of the window (the
// same size, except for the one-row fill of the raindrops).
struct Copy {
    Source source;
    QRect from;
    QRect to;
};

struct Frame {
    std::vector<Copy> copies;
    int fadeAlpha = -1;   // >= 0: the old picture, then the new one at this alpha
    bool wait = true;     // the finishing copy does not wait
};

// Highest effect number; 0 and anything else outside 1 to kLastEffect play nothing.
constexpr int kLastEffect = 13;
constexpr int kFrameDelayMs = 10;

// The step in pixels the document uses for an effect (0: nothing plays).
int StepOf(int effect);
// Whether the effect shows the old picture.
bool UsesOldPicture(int effect);
// The frames of an effect over the area; none for an unknown effect or an empty area.
std::vector<Frame> Plan(int effect, const QRect& area, int step);
// Applies one frame to the window picture.
void ApplyFrame(const Frame& frame, QImage& window, const QImage& oldPicture, const QImage& newPicture,
                const QRect& area);

using ShowFn = std::function<void(const QImage& window)>;
using WaitFn = std::function<void(int ms)>;

// Plays an effect: the window picture starts as the old picture; after every frame it is
// shown, and a waiting frame is followed by the delay. Returns the number of frames shown.
int Play(int effect, const QImage& oldPicture, const QImage& newPicture, const QRect& area, int delayMs,
         int step, const ShowFn& show, const WaitFn& wait);

} // namespace transition

// One entry per effect number, as the animation chooser names them.
int PageTransitionEffect1(const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect2(const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect3(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect4(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect5(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect6(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect7(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect8(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect9(const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect10(const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect11(const QImage& oldPic, const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect12(const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
int PageTransitionEffect13(const QImage& newPic, const QRect& area, int delay, int step, const transition::ShowFn& show, const transition::WaitFn& wait);
