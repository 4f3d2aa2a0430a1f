/*
 * Builds up a matrix step by step. The translate, rotate and scale calls act on the result of what
 * is already there, while compose and mirror put the new step in front of it. Where a formula
 * needs old coefficients after some are overwritten, it works from local copies.
 */
#include "ui/UICEby/CUICEbyAffineTransform.h"

#include <cmath>

namespace UICEby {

namespace {
constexpr double kPi = 3.141592653589793;
}

void CUICEbyAffineTransform::setIdentity()
{
    m11 = 1.0;
    m12 = 0.0;
    tx = 0.0;
    m21 = 0.0;
    m22 = 1.0;
    ty = 0.0;
}

void CUICEbyAffineTransform::compose(const CUICEbyAffineTransform& o)
{
    // With an identity linear part in the other transform, only the translation can change, so the
    // four coefficients stay exactly as they are.
    if (o.m11 != 1.0 || o.m12 != 0.0 || o.m21 != 0.0 || o.m22 != 1.0) {
        const double a11 = m11, a12 = m12, a21 = m21, a22 = m22, atx = tx, aty = ty;
        tx = a11 * o.tx + a12 * o.ty + atx;
        m11 = o.m11 * a11 + o.m21 * a12;
        m12 = o.m12 * a11 + o.m22 * a12;
        ty = a21 * o.tx + a22 * o.ty + aty;
        m21 = a21 * o.m11 + a22 * o.m21;
        m22 = a21 * o.m12 + a22 * o.m22;
    } else {
        tx += m11 * o.tx + m12 * o.ty;
        ty += m21 * o.tx + m22 * o.ty;
    }
    scaleX *= o.scaleX;
    scaleY *= o.scaleY;
}

void CUICEbyAffineTransform::invert(CUICEbyAffineTransform& out)
{
    const double det = determinant();
    // A singular matrix has no inverse and is left untouched, so a caller that must know checks
    // determinant first.
    if (det != 0.0) {
        const double a11 = m11, a12 = m12, a21 = m21, a22 = m22, atx = tx, aty = ty;
        m11 = a22 / det;
        m12 = -a12 / det;
        m21 = -a21 / det;
        m22 = a11 / det;
        tx = (a12 * aty - atx * a22) / det;
        ty = (atx * a21 - a11 * aty) / det;
        scaleX = 1.0;
        scaleY = 1.0;
    }
    out = *this;
}

void CUICEbyAffineTransform::translate(std::int32_t dx, std::int32_t dy)
{
    tx += dx;
    ty += dy;
}

void CUICEbyAffineTransform::rotate(std::int32_t cx, std::int32_t cy, double degrees)
{
    const double r = degrees * kPi / 180.0;
    double c = std::cos(r);
    double s = std::sin(r);
    const double norm = std::sqrt(c * c + s * s);
    c /= norm;
    s /= norm;
    const double a11 = m11, a12 = m12, a21 = m21, a22 = m22, atx = tx, aty = ty;
    m11 = c * a11 - s * a21;
    m21 = s * a11 + c * a21;
    m12 = c * a12 - s * a22;
    m22 = s * a12 + c * a22;
    // The old translation turns about the centre too. From identity, 90 degrees about (10, 0)
    // gives tx 10 and ty -10, which takes (12, 0) to (10, 2).
    tx = cx + c * (atx - cx) - s * (aty - cy);
    ty = cy + s * (atx - cx) + c * (aty - cy);
}

void CUICEbyAffineTransform::scale(double sx, double sy)
{
    // A negative factor mirrors and is recorded as 1, so the record stays positive.
    scaleX = sx > 0.0 ? sx : 1.0;
    scaleY = sy > 0.0 ? sy : 1.0;
    m11 *= sx;
    m12 *= sx;
    tx *= sx;
    m21 *= sy;
    m22 *= sy;
    ty *= sy;
}

void CUICEbyAffineTransform::mirror(std::int32_t cx, std::int32_t cy, bool mirrorX, bool mirrorY)
{
    if (!mirrorX && !mirrorY) return;
    CUICEbyAffineTransform r;
    r.rotate(cx, cy, 0.0);
    CUICEbyAffineTransform t;
    t.translate(mirrorX ? cx : 0, mirrorY ? cy : 0);
    CUICEbyAffineTransform s;
    s.scale(mirrorX ? -1.0 : 1.0, mirrorY ? -1.0 : 1.0);
    CUICEbyAffineTransform tInverse = t;
    CUICEbyAffineTransform rInverse = r;
    CUICEbyAffineTransform ignored;
    tInverse.invert(ignored);
    rInverse.invert(ignored);
    // A point passes these in reverse: shift to the axis, flip, shift back. With cx 10, x = 3
    // becomes -7, then 7, then 17. The rotation by 0 degrees changes nothing.
    compose(r);
    compose(t);
    compose(s);
    compose(tInverse);
    compose(rInverse);
}

void CUICEbyAffineTransform::apply(double& x, double& y) const
{
    const double nx = m11 * x + m12 * y + tx;
    const double ny = m21 * x + m22 * y + ty;
    x = nx;
    y = ny;
}

}  // namespace UICEby
