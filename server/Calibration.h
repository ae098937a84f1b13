#pragma once
// Raw board coordinates to the absolute screen range 0..65535 through a homography
// computed from four check points; on-screen test and board classification.

#include <array>
#include <mutex>

struct CheckPoints {
    // 1 top left, 2 top right, 3 bottom right, 4 bottom left (index 0 to 3).
    std::array<float, 4> x{};
    std::array<float, 4> y{};
    bool operator==(const CheckPoints&) const = default;
};

struct AbsTarget {
    double x = 0, y = 0;
};

// The four targets in absolute units for a screen of w x h pixels.
std::array<AbsTarget, 4> CalibrationTargets(int w, int h);
// A target's centre in pixels: (100, 100), (w-100, 100), (w-100, h-100), (100, h-100).
void TargetPixel(int k, int w, int h, int& px, int& py);

// Mounting (NFlip) from check points 1 and 2; returns the previous value when no row matches.
int ClassifyFlip(const CheckPoints& cp, int lenX, int lenY, int previous);
// Layout (NSize) 0 to 4.
int ClassifySize(const CheckPoints& cp, int lenX, int lenY);

// Why four check points cannot stand for the four targets.
enum class PointsFault {
    None,
    OutOfRange,     // not a number, or off the board (0 to the sensor count on each axis)
    TooClose,       // bunched, or a side shorter than a fifth of the board's smaller count
    OnOneLine,
    NotLikeTargets, // not a convex figure in the targets' order, or a corner far from square
};
// Taken before a calibration is used, from a run or from the file. A mirrored board keeps
// the figure with the opposite turning sense, a turned board in another place.
PointsFault JudgeCheckPoints(const CheckPoints& cp, int lenX, int lenY);

// The homography, shared by the reader (mapping) and the shell (loading, committing).
class Calibration {
public:
    // Replaces the homography. Degenerate points keep the previous one and return false.
    bool ComputeHomography(const CheckPoints& cp, int screenW, int screenH);
    bool hasHomography() const;
    void clear();
    // Truncated toward zero, not clamped; (0, 0) without a homography.
    void MapRawPoint(double x, double y, int& outX, int& outY) const;
    // Within the screen plus two sensor pitches. False without a homography and for
    // sensor counts of 0.
    bool IsOnScreen(double x, double y, int lenX, int lenY) const;
    std::array<double, 9> matrix() const;

private:
    mutable std::mutex mutex_;
    std::array<double, 9> h_{};
    bool has_ = false;
};
