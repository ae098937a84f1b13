/*
 * Rectangle intersection and union that treat empty inputs apart, a 2×3 affine Matrix kept as six
 * floats in the order m11, m12, m21, m22, dx, dy, and a FontSpec turned into a QFont sized in
 * pixels. The matrix maps points as x' = m11·x + m21·y + dx and y' = m12·x + m22·y + dy.
 * Translate, Scale, Rotate and Shear each multiply on the right, so every new step acts after
 * those already in the matrix. toQTransform and fromQTransform keep the same element order.
 */
#include "types.h"

#include <cmath>

bool RectLTRB::IntersectRect(const RectLTRB& a, const RectLTRB& b)
{
    // The overlap is built before the checks; when either input or the overlap itself is one that
    // IsRectEmpty reports, this becomes empty and the result is false.
    RectLTRB r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    if (a.IsRectEmpty() || b.IsRectEmpty() || r.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    *this = r;
    return true;
}

bool RectLTRB::UnionRect(const RectLTRB& a, const RectLTRB& b)
{
    // An empty rectangle adds nothing, so the other one is taken as it is rather than stretched
    // toward the empty one's coordinates.
    if (a.IsRectEmpty() && b.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    if (a.IsRectEmpty()) {
        *this = b;
        return true;
    }
    if (b.IsRectEmpty()) {
        *this = a;
        return true;
    }
    *this = RectLTRB(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
    return true;
}

Matrix::Matrix(float m11, float m12, float m21, float m22, float dx, float dy) : m_{m11, m12, m21, m22, dx, dy} {}

void Matrix::GetElements(float out[6]) const
{
    for (int i = 0; i < 6; ++i)
        out[i] = m_[i];
}

void Matrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy)
{
    m_[0] = m11; m_[1] = m12; m_[2] = m21; m_[3] = m22; m_[4] = dx; m_[5] = dy;
}

void Matrix::Reset()
{
    SetElements(1, 0, 0, 1, 0, 0);
}

bool Matrix::IsIdentity() const
{
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

bool Matrix::IsInvertible() const
{
    // An infinite or NaN determinant counts as not invertible, as it does in Invert.
    float det = m_[0] * m_[3] - m_[1] * m_[2];
    return det != 0 && std::isfinite(det);
}

bool Matrix::IsEqual(const Matrix& o) const
{
    for (int i = 0; i < 6; ++i)
        if (m_[i] != o.m_[i])
            return false;
    return true;
}

// Computes this × b: this matrix's translation is carried through b's linear part and b's
// translation is added, so b acts after this. Results go to r first because m_ is read until the
// last term.
void Matrix::Multiply(const Matrix& b)
{
    const float* a = m_;
    float r[6];
    r[0] = a[0] * b.m_[0] + a[1] * b.m_[2];
    r[1] = a[0] * b.m_[1] + a[1] * b.m_[3];
    r[2] = a[2] * b.m_[0] + a[3] * b.m_[2];
    r[3] = a[2] * b.m_[1] + a[3] * b.m_[3];
    r[4] = a[4] * b.m_[0] + a[5] * b.m_[2] + b.m_[4];
    r[5] = a[4] * b.m_[1] + a[5] * b.m_[3] + b.m_[5];
    for (int i = 0; i < 6; ++i)
        m_[i] = r[i];
}

void Matrix::Translate(float dx, float dy)
{
    Multiply(Matrix(1, 0, 0, 1, dx, dy));
}

void Matrix::Scale(float sx, float sy)
{
    Multiply(Matrix(sx, 0, 0, sy, 0, 0));
}

void Matrix::Rotate(float degrees)
{
    const double rad = double(degrees) * M_PI / 180.0;
    const float c = float(std::cos(rad));
    const float s = float(std::sin(rad));
    // With y pointing down, 90 degrees takes (1, 0) to (0, 1), a clockwise turn on screen.
    Multiply(Matrix(c, s, -s, c, 0, 0));
}

void Matrix::RotateAt(float degrees, QPointF center)
{
    // Center is moved to the origin, turned and moved back; each step acts after the one before,
    // so a point at center stays where it is.
    Translate(float(-center.x()), float(-center.y()));
    Rotate(degrees);
    Translate(float(center.x()), float(center.y()));
}

void Matrix::Shear(float shx, float shy)
{
    Multiply(Matrix(1, shy, shx, 1, 0, 0));
}

bool Matrix::Invert()
{
    // Worked in double to lose less precision; when the determinant is zero, infinite or NaN, the
    // matrix is left unchanged.
    const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
    if (det == 0 || !std::isfinite(det))
        return false;
    const double a = m_[0], b = m_[1], c = m_[2], d = m_[3], e = m_[4], f = m_[5];
    SetElements(float(d / det), float(-b / det), float(-c / det), float(a / det), float((c * f - d * e) / det),
                float((b * e - a * f) / det));
    return true;
}

QPointF Matrix::Map(QPointF p) const
{
    return {m_[0] * p.x() + m_[2] * p.y() + m_[4], m_[1] * p.x() + m_[3] * p.y() + m_[5]};
}

PointI Matrix::Map(PointI p) const
{
    QPointF q = Map(QPointF(p.x, p.y));
    // lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return {int32_t(std::lround(q.x())), int32_t(std::lround(q.y()))};
}

void Matrix::TransformPoints(QPointF* pts, int count) const
{
    for (int i = 0; i < count; ++i)
        pts[i] = Map(pts[i]);
}

void Matrix::TransformPoints(PointI* pts, int count) const
{
    for (int i = 0; i < count; ++i)
        pts[i] = Map(pts[i]);
}

QTransform Matrix::toQTransform() const
{
    return QTransform(m_[0], m_[1], m_[2], m_[3], m_[4], m_[5]);
}

Matrix Matrix::fromQTransform(const QTransform& t)
{
    return Matrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy()));
}

float FontSpec::pixelSize() const
{
    switch (unit) {
    // Pixels at 96 per inch: 12 points give 16 pixels, and 300 document units make one inch.
    case UnitPoint: return emSize * 96.0f / 72.0f;
    case UnitInch: return emSize * 96.0f;
    case UnitDocument: return emSize * 96.0f / 300.0f;
    case UnitMillimeter: return emSize * 96.0f / 25.4f;
    default: return emSize;   // world, display and pixel units are pixels on an image
    }
}

QFont FontSpec::toQFont() const
{
    QFont f(family);
    // setPixelSize takes no size below one, so a size of 0.4 pixels, which rounds to 0, becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize()))));
    f.setBold(style & Bold);
    f.setItalic(style & Italic);
    f.setUnderline(style & Underline);
    f.setStrikeOut(style & Strikeout);
    return f;
}
