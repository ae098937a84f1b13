#pragma once
// The colour wheel of the practice exercise: 2 to 16 equal sectors in seven colours, spun in
// steps of 10 degrees; the sector under a fixed pointer picks the colour, and the wheel's
// fraction is the number of sectors of that colour over the number of sectors.

#include "Fraction.h"
#include "PathBuilder.h"
#include "types.h"

#include <QPainter>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The program's pseudo-random generator: a linear congruential sequence of 15-bit values,
// reseeded at every wheel generation.
class RandomGenerator {
public:
    void Seed(uint32_t seed) { state_ = seed; }
    int NextRandom()
    {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;
};

// The seven sector colours, in the order the generator picks them.
extern const Color kSectorColours[7];

// One sector. Angles are degrees, clockwise from 3 o'clock; the start grows by 10 at every
// spin step and is never wrapped.
class CPie {
public:
    Color colour;
    float startAngle = 0.0f;
    float sweepAngle = 0.0f;
    // The pie wedge as last drawn; only the colour pick uses it.
    PathBuilder wedge;

    void UpdateWedge(const RectLTRB& box);
    // Updates the wedge and draws the sector as a ring segment.
    void Draw(QPainter& p, const RectLTRB& box);
};

class CPieWheel {
public:
    CPieWheel();

    // Replaces all sectors by a new random set, seeded from the millisecond tick.
    void Generate();

    void DrawPlate(QPainter& p, const RectLTRB& box, float pointerX, float pointerY);
    void DrawWheel(QPainter& p, const RectLTRB& box, float pointerX, float pointerY);
    void DrawSpinStep(QPainter& p, const RectLTRB& box, float pointerX, float pointerY);
    void PickColour();
    void DrawPanel(QPainter& p, const RectLTRB& panel);
    void DrawPanelArea(QPainter& p, const RectLTRB& panel);
    void DrawFractionOrMark(QPainter& p, const CFraction& fraction, float markSize, float textSize,
                            const RectLTRB& box);

    int32_t SectorCount() const { return sectorCount_; }
    int32_t Revealed() const { return revealed_; }
    void SetRevealed(int32_t revealed) { revealed_ = revealed; }
    QPointF PointerPoint() const { return pointer_; }
    Color SelectedColour() const { return selected_; }
    const CFraction& Fraction() const { return fraction_; }

    const std::vector<std::unique_ptr<CPie>>& Sectors() const { return sectors_; }
    // Tests set sector colours and angles through this.
    std::vector<std::unique_ptr<CPie>>& Sectors() { return sectors_; }

    // Source of the millisecond tick that seeds each generation; the program's tick unless
    // set (tests fix it).
    void SetTickSource(std::function<uint32_t()> tick) { tick_ = std::move(tick); }

private:
    void DrawShine(QPainter& p, const RectLTRB& box);
    void DrawHubRim(QPainter& p, const RectLTRB& box);
    void DrawNeedle(QPainter& p, const RectLTRB& box, float pointerX, float pointerY);
    void DrawHubDisc(QPainter& p, const RectLTRB& box);
    void DrawHubArrow(QPainter& p, const RectLTRB& box);
    void DrawSpinArrows(QPainter& p, const RectLTRB& box);

    int32_t sectorCount_ = 0;
    int32_t revealed_ = 0;
    QPointF pointer_;
    Color selected_{0xFF000000u};
    std::vector<std::unique_ptr<CPie>> sectors_;
    CFraction fraction_;
    RandomGenerator random_;
    std::function<uint32_t()> tick_;
};

// Numerator, a two-pixel bar and denominator, centred in the box, added to the path.
void AddFractionPath(const CFraction& fraction, float textSize, const RectLTRB& box, PathBuilder& path);
void DrawFraction(QPainter& p, const CFraction& fraction, float textSize, const RectLTRB& box);
