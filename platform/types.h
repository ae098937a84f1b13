#pragma once
// Value types with the semantics that stored records and hit tests depend on.
// Qt's own types differ (QRect's inclusive right edge, QTransform prepending), so they
// are converted only at the drawing boundary.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QColor>
#include <QFont>

#include <cstdint>

// Integer point (32-bit x, y).
struct PointI {
    int32_t x = 0;
    int32_t y = 0;

    constexpr PointI() = default;
    constexpr PointI(int32_t px, int32_t py) : x(px), y(py) {}
    explicit PointI(QPoint p) : x(p.x()), y(p.y()) {}

    QPoint toQPoint() const { return {x, y}; }
    QPointF toQPointF() const { return {double(x), double(y)}; }
    friend constexpr bool operator==(PointI a, PointI b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(PointI a, PointI b) { return !(a == b); }
    constexpr PointI operator+(PointI o) const { return {x + o.x, y + o.y}; }
    constexpr PointI operator-(PointI o) const { return {x - o.x, y - o.y}; }
};

struct SizeI {
    int32_t cx = 0;
    int32_t cy = 0;
    friend constexpr bool operator==(SizeI a, SizeI b) { return a.cx == b.cx && a.cy == b.cy; }
};

// Rectangle as left, top, right, bottom with exclusive right and bottom edges.
// An inverted rectangle is empty and contains nothing; it is not normalised implicitly.
struct RectLTRB {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr RectLTRB() = default;
    constexpr RectLTRB(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(PointI p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr PointI TopLeft() const { return {left, top}; }
    constexpr PointI BottomRight() const { return {right, bottom}; }
    constexpr PointI CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr void OffsetRect(int32_t dx, int32_t dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void InflateRect(int32_t dx, int32_t dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    constexpr void DeflateRect(int32_t dx, int32_t dy) { InflateRect(-dx, -dy); }
    constexpr void SetRect(int32_t l, int32_t t, int32_t r, int32_t b) { left = l; top = t; right = r; bottom = b; }
    constexpr void SetRectEmpty() { left = top = right = bottom = 0; }
    // Swaps edges so that left <= right and top <= bottom.
    constexpr void NormalizeRect()
    {
        if (left > right) { int32_t t = left; left = right; right = t; }
        if (top > bottom) { int32_t t = top; top = bottom; bottom = t; }
    }
    // Windows IntersectRect/UnionRect: empty operands give an empty result or are ignored.
    bool IntersectRect(const RectLTRB& a, const RectLTRB& b);
    bool UnionRect(const RectLTRB& a, const RectLTRB& b);

    // Pixel rectangle for QPainter (width and height kept; negative sizes stay negative).
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    QRectF toQRectF() const { return QRectF(left, top, right - left, bottom - top); }
    static RectLTRB fromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

    friend constexpr bool operator==(const RectLTRB& a, const RectLTRB& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const RectLTRB& a, const RectLTRB& b) { return !(a == b); }
};

// Rectangle as X, Y, Width, Height (integers). Contains: X <= x < X + Width.
struct RectXYWH {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    constexpr RectXYWH() = default;
    constexpr RectXYWH(int32_t x, int32_t y, int32_t w, int32_t h) : X(x), Y(y), Width(w), Height(h) {}

    constexpr int32_t GetLeft() const { return X; }
    constexpr int32_t GetTop() const { return Y; }
    constexpr int32_t GetRight() const { return X + Width; }
    constexpr int32_t GetBottom() const { return Y + Height; }
    constexpr bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    constexpr bool Contains(PointI p) const { return Contains(p.x, p.y); }
    constexpr void Offset(int32_t dx, int32_t dy) { X += dx; Y += dy; }
    constexpr void Inflate(int32_t dx, int32_t dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }

    QRect toQRect() const { return QRect(X, Y, Width, Height); }
    QRectF toQRectF() const { return QRectF(X, Y, Width, Height); }

    friend constexpr bool operator==(const RectXYWH& a, const RectXYWH& b)
    {
        return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
    }
    friend constexpr bool operator!=(const RectXYWH& a, const RectXYWH& b) { return !(a == b); }
};

// ARGB colour: alpha in the high byte, as a 32-bit value (the same layout as QRgb).
// Stored records write it as the bytes A, R, G, B.
struct Color {
    uint32_t argb = 0xFF000000u;

    constexpr Color() = default;
    constexpr explicit Color(uint32_t v) : argb(v) {}
    constexpr Color(int a, int r, int g, int b)
        : argb((uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF))
    {
    }
    constexpr Color(int r, int g, int b) : Color(255, r, g, b) {}

    constexpr int GetA() const { return int(argb >> 24); }
    constexpr int GetR() const { return int((argb >> 16) & 0xFF); }
    constexpr int GetG() const { return int((argb >> 8) & 0xFF); }
    constexpr int GetB() const { return int(argb & 0xFF); }
    constexpr uint32_t GetValue() const { return argb; }
    constexpr void SetValue(uint32_t v) { argb = v; }
    // Windows COLORREF (0x00BBGGRR) of the colour, alpha dropped.
    constexpr uint32_t ToCOLORREF() const { return uint32_t(GetR()) | (uint32_t(GetG()) << 8) | (uint32_t(GetB()) << 16); }
    static constexpr Color FromCOLORREF(uint32_t c, int alpha = 255)
    {
        return Color(alpha, int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }

    QColor toQColor() const { return QColor::fromRgba(argb); }
    static Color fromQColor(const QColor& c) { return Color(c.rgba()); }

    friend constexpr bool operator==(Color a, Color b) { return a.argb == b.argb; }
    friend constexpr bool operator!=(Color a, Color b) { return a.argb != b.argb; }
};

// Affine matrix of six floats in the row-vector convention:
//   x' = m11*x + m21*y + dx,  y' = m12*x + m22*y + dy.
// Every operation appends (M = M x Op), so operations apply in the order they are called.
// A positive angle turns clockwise on screen.
class Matrix {
public:
    Matrix() = default;
    Matrix(float m11, float m12, float m21, float m22, float dx, float dy);

    void GetElements(float out[6]) const;
    void SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    void Reset();
    bool IsIdentity() const;
    bool IsInvertible() const;
    // Exact comparison of the six floats.
    bool IsEqual(const Matrix& other) const;
    float OffsetX() const { return m_[4]; }
    float OffsetY() const { return m_[5]; }

    void Multiply(const Matrix& op);   // this = this x op
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void Rotate(float degrees);
    void RotateAt(float degrees, QPointF center);
    void Shear(float shx, float shy);
    bool Invert();

    QPointF Map(QPointF p) const;
    PointI Map(PointI p) const;   // rounded to nearest
    void TransformPoints(QPointF* pts, int count) const;
    void TransformPoints(PointI* pts, int count) const;

    QTransform toQTransform() const;
    static Matrix fromQTransform(const QTransform& t);

    friend bool operator==(const Matrix& a, const Matrix& b) { return a.IsEqual(b); }

private:
    float m_[6] = {1, 0, 0, 1, 0, 0};
};

// A font as stored in records: the requested family, em size, style bits and unit.
struct FontSpec {
    enum Style { Regular = 0, Bold = 1, Italic = 2, Underline = 4, Strikeout = 8 };
    enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };

    QString family;
    float emSize = 12.0f;
    int32_t style = Regular;
    int32_t unit = UnitPoint;

    static FontSpec FromPoints(const QString& family, float points, int32_t style = Regular)
    {
        FontSpec f;
        f.family = family;
        f.emSize = points;
        f.style = style;
        f.unit = UnitPoint;
        return f;
    }

    // Fonts are drawn on images at 96 dots per inch, so one point is 96/72 pixels.
    QFont toQFont() const;
    float pixelSize() const;

    friend bool operator==(const FontSpec& a, const FontSpec& b)
    {
        return a.family == b.family && a.emSize == b.emSize && a.style == b.style && a.unit == b.unit;
    }
};
