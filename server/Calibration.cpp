/*
 * Maps raw board coordinates onto the absolute range 0..65535 through a homography. The four
 * targets sit 100 pixels in from the screen corners. JudgeCheckPoints rejects check points that
 * cannot stand for those targets, and ComputeHomography then fits the four points to the targets
 * with OpenCV. The Calibration object guards the nine coefficients with a mutex, so one thread can
 * map points while another replaces or clears them. ClassifyFlip and ClassifySize read the
 * mounting and layout from the same points.
 */
#include "Calibration.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

std::array<AbsTarget, 4> CalibrationTargets(int w, int h)
{
    // Pixels are scaled into 0..65535; for w = 1920 the first target's x is 65535 / 1920 × 100 ≈
    // 3413.3.
    const double sx = 65535.0 / w, sy = 65535.0 / h;
    return {AbsTarget{sx * 100, sy * 100}, AbsTarget{sx * (w - 100), sy * 100},
            AbsTarget{sx * (w - 100), sy * (h - 100)}, AbsTarget{sx * 100, sy * (h - 100)}};
}

void TargetPixel(int k, int w, int h, int& px, int& py)
{
    // k is the 0-based target index, so k = 2 gives (w-100, h-100).
    px = (k == 1 || k == 2) ? w - 100 : 100;
    py = (k >= 2) ? h - 100 : 100;
}

int ClassifyFlip(const CheckPoints& cp, int lenX, int lenY, int previous)
{
    // Halving happens in integers before the conversion, so lenY = 255 gives cy = 127.
    const float cx = float(lenX / 2), cy = float(lenY / 2);
    const float x1 = cp.x[0], y1 = cp.y[0], x2 = cp.x[1], y2 = cp.y[1];
    // A point exactly on a centre line is neither left nor right, so no row can match and the
    // previous value is kept.
    const bool l1 = x1 < cx, r1 = x1 > cx, t1 = y1 < cy, b1 = y1 > cy;
    const bool l2 = x2 < cx, r2 = x2 > cx, t2 = y2 < cy, b2 = y2 > cy;
    if (l1 && t1 && r2 && t2) return 1;
    if (r1 && t1 && l2 && t2) return 5;
    if (r1 && t1 && r2 && b2) return 4;
    if (l1 && t1 && l2 && b2) return 8;
    if (r1 && b1 && l2 && b2) return 3;
    if (l1 && b1 && r2 && b2) return 7;
    if (l1 && b1 && l2 && t2) return 2;
    if (r1 && b1 && r2 && t2) return 6;
    return previous;
}

int ClassifySize(const CheckPoints& cp, int lenX, int lenY)
{
    // Margins average the two points on each side; e.g. left 60 and right 30 differ by over 20 and
    // give 1. Horizontal imbalance is tested before vertical.
    if (lenX == 384 && lenY == 255) {
        const float left = float((cp.x[3] + cp.x[0]) * 0.5);
        const float right = 384.0f - float((cp.x[2] + cp.x[1]) * 0.5);
        const float top = float((cp.y[1] + cp.y[0]) * 0.5);
        const float bottom = 255.0f - float((cp.y[3] + cp.y[2]) * 0.5);
        if (left - right > 20) return 1;
        if (top - bottom > 20) return 3;
        if (bottom - top > 20) return 2;
        return 0;
    }
    // This sensor size gives 4 whatever the points are.
    if (lenX == 288 && lenY == 224)
        return 4;
    return 0;
}

PointsFault JudgeCheckPoints(const CheckPoints& cp, int lenX, int lenY)
{
    if (lenX <= 0 || lenY <= 0)
        return PointsFault::OutOfRange;
    std::array<double, 4> x, y;
    for (int i = 0; i < 4; ++i) {
        x[i] = cp.x[i];
        y[i] = cp.y[i];
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || x[i] < 0 || x[i] > lenX || y[i] < 0 || y[i] > lenY)
            return PointsFault::OutOfRange;
    }
    // The targets lie 100 pixels from the screen's edges, so the figure covers most of the
    // screen's part of the board; a fifth of the smaller count leaves room for a small projection.
    const double shortest = std::min(lenX, lenY) / 5.0;
    double far = 0;
    int a = 0, b = 1;
    // Finds the farthest pair; a later pair replaces the current one only when strictly longer.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (const double d = std::hypot(x[j] - x[i], y[j] - y[i]); d > far) {
                far = d;
                a = i;
                b = j;
            }
    if (far < shortest)
        return PointsFault::TooClose;
    // Every point within a twentieth of the span from the line through the two farthest.
    const double ux = (x[b] - x[a]) / far, uy = (y[b] - y[a]) / far;
    double band = 0;
    for (int k = 0; k < 4; ++k)
        band = std::max(band, std::fabs((x[k] - x[a]) * uy - (y[k] - y[a]) * ux));
    if (band < far / 20)
        return PointsFault::OnOneLine;
    // Checks the sides in target order, including the closing side from point 4 back to point 1.
    for (int i = 0; i < 4; ++i)
        if (std::hypot(x[(i + 1) % 4] - x[i], y[(i + 1) % 4] - y[i]) < shortest)
            return PointsFault::TooClose;
    // Convex in the targets' order: every corner turns the same way. Either way will do, so
    // mirrored boards pass. A corner beyond 60 to 120 degrees is no screen's corner: target 1
    // touched near the board's centre makes one of nearly 180.
    int sense = 0;
    for (int i = 0; i < 4; ++i) {
        const int prev = (i + 3) % 4, next = (i + 1) % 4;
        const double ax = x[prev] - x[i], ay = y[prev] - y[i], bx = x[next] - x[i], by = y[next] - y[i];
        // A zero cross product, from a degenerate corner, counts as a turn of -1.
        const int turn = ax * by - ay * bx > 0 ? 1 : -1;
        if (sense != 0 && turn != sense)
            return PointsFault::NotLikeTargets;
        sense = turn;
        // |cos| above 0.5 means the corner lies outside 60 to 120 degrees.
        if (std::fabs(ax * bx + ay * by) > 0.5 * std::hypot(ax, ay) * std::hypot(bx, by))
            return PointsFault::NotLikeTargets;
    }
    return PointsFault::None;
}

bool Calibration::ComputeHomography(const CheckPoints& cp, int screenW, int screenH)
{
    if (screenW <= 0 || screenH <= 0)
        return false;
    const auto targets = CalibrationTargets(screenW, screenH);
    std::vector<cv::Point2d> src, dst;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(cp.x[i]) || !std::isfinite(cp.y[i]))
            return false;
        src.emplace_back(cp.x[i], cp.y[i]);
        dst.emplace_back(targets[i].x, targets[i].y);
    }
    cv::Mat h;
    try {
        // Method 0 fits all four points by least squares; a failure yields an empty matrix or an
        // exception, and both end with false.
        h = cv::findHomography(src, dst, 0);
    } catch (const cv::Exception&) {
        return false;
    }
    if (h.empty() || h.rows != 3 || h.cols != 3)
        return false;
    std::array<double, 9> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            m[r * 3 + c] = h.at<double>(r, c);
            if (!std::isfinite(m[r * 3 + c]))
                return false;
        }
    // The stored matrix changes only after all nine entries passed the finiteness check, so a
    // failed computation keeps the old one.
    std::lock_guard lock(mutex_);
    h_ = m;
    has_ = true;
    return true;
}

bool Calibration::hasHomography() const
{
    std::lock_guard lock(mutex_);
    return has_;
}

void Calibration::clear()
{
    std::lock_guard lock(mutex_);
    has_ = false;
    h_ = {};
}

std::array<double, 9> Calibration::matrix() const
{
    std::lock_guard lock(mutex_);
    return h_;
}

// NaN and infinities give 0, out-of-range values saturate at the int limits, and the rest truncate
// toward zero.
static int TruncToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

void Calibration::MapRawPoint(double x, double y, int& outX, int& outY) const
{
    std::array<double, 9> m;
    {
        // The matrix is copied under the lock and the arithmetic runs outside it.
        std::lock_guard lock(mutex_);
        if (!has_) {
            outX = outY = 0;
            return;
        }
        m = h_;
    }
    // Same arithmetic as cv::perspectiveTransform, without its allocations.
    double w = m[6] * x + m[7] * y + m[8];
    // A denominator near zero sets the scale to 0, so such a point maps to (0, 0).
    w = std::fabs(w) > DBL_EPSILON ? 1.0 / w : 0.0;
    outX = TruncToInt((m[0] * x + m[1] * y + m[2]) * w);
    outY = TruncToInt((m[3] * x + m[4] * y + m[5]) * w);
}

bool Calibration::IsOnScreen(double x, double y, int lenX, int lenY) const
{
    if (lenX <= 0 || lenY <= 0)
        return false;
    // No mapping gives (0, 0), which is no place the board meant.
    if (!hasHomography())
        return false;
    int X, Y;
    MapRawPoint(x, y, X, Y);
    // Integer division sets the margin: lenX = 384 gives 170 × 2 = 340, so X may range from -340
    // to 65875.
    const long mx = long(65535 / lenX) * 2, my = long(65535 / lenY) * 2;
    return -mx <= X && X <= 65535 + mx && -my <= Y && Y <= 65535 + my;
}
