#include "Calibration.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

std::array<AbsTarget, 4> CalibrationTargets(int w, int h)
{
    const double sx = 65535.0 / w, sy = 65535.0 / h;
    return {AbsTarget{sx * 100, sy * 100}, AbsTarget{sx * (w - 100), sy * 100},
            AbsTarget{sx * (w - 100), sy * (h - 100)}, AbsTarget{sx * 100, sy * (h - 100)}};
}

void TargetPixel(int k, int w, int h, int& px, int& py)
{
    px = (k == 1 || k == 2) ? w - 100 : 100;
    py = (k >= 2) ? h - 100 : 100;
}

int ClassifyFlip(const CheckPoints& cp, int lenX, int lenY, int previous)
{
    const float cx = float(lenX / 2), cy = float(lenY / 2);
    const float x1 = cp.x[0], y1 = cp.y[0], x2 = cp.x[1], y2 = cp.y[1];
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
    if (lenX == 288 && lenY == 224)
        return 4;
    return 0;
}

bool Calibration::ComputeHomography(const CheckPoints& cp, int screenW, int screenH)
{
    if (screenW <= 0 || screenH <= 0)
        return false;
    const auto targets = CalibrationTargets(screenW, screenH);
    std::vector<cv::Point2d> src, dst;
    for (int i = 0; i < 4; ++i) {
        src.emplace_back(cp.x[i], cp.y[i]);
        dst.emplace_back(targets[i].x, targets[i].y);
    }
    cv::Mat h;
    try {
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
        std::lock_guard lock(mutex_);
        if (!has_) {
            outX = outY = 0;
            return;
        }
        m = h_;
    }
    // Same arithmetic as cv::perspectiveTransform, without its allocations.
    double w = m[6] * x + m[7] * y + m[8];
    w = std::fabs(w) > DBL_EPSILON ? 1.0 / w : 0.0;
    outX = TruncToInt((m[0] * x + m[1] * y + m[2]) * w);
    outY = TruncToInt((m[3] * x + m[4] * y + m[5]) * w);
}

bool Calibration::IsOnScreen(double x, double y, int lenX, int lenY) const
{
    if (lenX <= 0 || lenY <= 0)
        return false;
    int X, Y;
    MapRawPoint(x, y, X, Y);
    const long mx = long(65535 / lenX) * 2, my = long(65535 / lenY) * 2;
    return -mx <= X && X <= 65535 + mx && -my <= Y && Y <= 65535 + my;
}
