#pragma once
// Plane geometry on screen coordinates (x right, y down) shared by the drawable objects,
// the erasers and the main window, and BitmapEx for direct ARGB pixel access.
//
// Conventions the stored figures and handles depend on: a vertical line has no slope and
// carries the constant kVerticalSlope instead; angles are degrees in [0, 360) measured
// clockwise on screen; pi is taken as 3.14159.

#include "types.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

inline constexpr float kVerticalSlope = 10000.0f;
inline constexpr double kPi = 3.14159;

// Slope of the line through p and q; kVerticalSlope when p.x == q.x.
float SlopeF(QPointF p, QPointF q);
float SlopeInt(PointI p, PointI q);
// Perpendicular bisector of p-q as y = slope * x + intercept.
void PerpendicularBisector(PointI p, PointI q, float& slope, float& intercept);

// (k * p.x - p.y + b) / sqrt(k * k + 1).
float SignedDistanceToLineF(QPointF p, float k, float b);
float SignedDistanceToLine(PointI p, float k, float b);
float DistanceToLine(PointI p, float k, float b);

float Distance(PointI p, PointI q);
float Distance2(PointI p, PointI q);
float DistanceF(QPointF p, QPointF q);

int MinInt(int a, int b);
float MinFloat(float a, float b);
double MinDouble(double a, double b);
int MaxInt(int a, int b);
float MaxFloat(float a, float b);
double MaxDouble(double a, double b);

// Direction from p to q in degrees: 0 right, 90 down, 180 left, 270 up.
float AngleDeg(PointI p, PointI q);
float AngleDegF(QPointF p, QPointF q);
// Turn at v from the direction of a to that of c; positive turns clockwise. A small turn
// across the rightward direction stays small instead of coming out near +-360.
float AngleAtVertex(PointI a, PointI v, PointI c);
float AngleAtVertexF(QPointF a, QPointF v, QPointF c);
// The line through v halving the angle between v->a and v->c.
void AngleBisector(PointI a, PointI v, PointI c, float& slope, float& intercept);

// Bounding square of the circle through a, b, c (the centre is truncated to integers
// before the radius is measured to a). An empty rectangle for points on one line.
void Circumcenter(PointI a, PointI b, PointI c, QRectF& circle);
// Bounding square of the inscribed circle; its width and height are negative for one
// orientation of the triangle (normalise before drawing). Empty for a degenerate triangle.
void Incenter(PointI a, PointI b, PointI c, QRectF& circle);

// True when the closed segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4) cross; the crossing
// point is truncated toward zero. Two vertical segments never cross.
bool SegmentsIntersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int& x, int& y);

// False when a corner of s lies in r or a corner of r lies in s (left/top inclusive,
// right/bottom exclusive). Rectangles overlapping crosswise count as outside each other.
bool RectCornersOutside(const RectLTRB& r, const RectLTRB& s);

RectXYWH RectToGdiRect(const RectLTRB& r);
RectLTRB GdiRectToRect(const RectXYWH& r);

// Sorts ascending in place; returns the count.
int SortIntArray(std::vector<int>& values);

// Direct 32-bit ARGB access to an image the caller keeps. The image is held in
// Format_ARGB32 while wrapped and returned to its own format when released. Coordinates
// are clamped into the image, so every access touches one of its pixels; an empty image
// reads 0 and ignores writes.
class BitmapEx {
public:
    explicit BitmapEx(QImage* image);
    virtual ~BitmapEx();

    BitmapEx(const BitmapEx&) = delete;
    BitmapEx& operator=(const BitmapEx&) = delete;

    // Releases the image and returns it; no pixel access afterwards.
    QImage* Detach();

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Windows COLORREF (R | G << 8 | B << 16) of the pixel; alpha dropped.
    uint32_t GetPixel(int x, int y) const;
    // Writes the COLORREF's R, G, B with alpha 255.
    void SetPixel(int x, int y, uint32_t colorref);
    void SetPixelARGB(int x, int y, Color c);

private:
    uint32_t* pixel(int x, int y) const;
    void release();

    QImage* image_ = nullptr;
    uchar* firstRow_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    QImage::Format originalFormat_ = QImage::Format_Invalid;
};
