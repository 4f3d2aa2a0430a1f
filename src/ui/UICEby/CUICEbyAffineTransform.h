// A two-dimensional affine transform in double precision, as the embroidery UI hands it to the
// design engine to move, rotate, mirror and scale a design's stitches (y upwards). A point
// (x, y) maps to (m11 x + m12 y + tx, m21 x + m22 y + ty). Besides the matrix it records the
// positive scale factors applied, which the engine receives with it: the eight doubles in this
// order are the record the engine reads.
//
//     CUICEbyAffineTransform t;        // identity
//     t.rotate(cx, cy, -30.0);         // after what is there
//     design->applyTransform(t);
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace UICEby {

class CUICEbyAffineTransform {
public:
    CUICEbyAffineTransform() = default;
    CUICEbyAffineTransform(const CUICEbyAffineTransform&) = default;
    CUICEbyAffineTransform& operator=(const CUICEbyAffineTransform&) = default;

    // The matrix only; the scale record stays.
    void setIdentity();
    double determinant() const { return m11 * m22 - m12 * m21; }
    // This becomes this x other: a point is mapped by other first.
    void compose(const CUICEbyAffineTransform& other);
    // Inverts this in place when the determinant is not 0 (the record becomes (1, 1)); out
    // gets a copy either way.
    void invert(CUICEbyAffineTransform& out);
    // After the existing transform.
    void translate(std::int32_t dx, std::int32_t dy);
    void rotate(std::int32_t cx, std::int32_t cy, double degrees);
    void scale(double sx, double sy);
    // Before the existing transform, about the lines x = cx and y = cy.
    void mirror(std::int32_t cx, std::int32_t cy, bool mirrorX, bool mirrorY);

    void apply(double& x, double& y) const;

    double m11 = 1.0;
    double m12 = 0.0;
    double tx = 0.0;
    double m21 = 0.0;
    double m22 = 1.0;
    double ty = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

// The engine reads the record by address: eight doubles in this order.
static_assert(std::is_standard_layout_v<CUICEbyAffineTransform> && sizeof(CUICEbyAffineTransform) == 64);
static_assert(offsetof(CUICEbyAffineTransform, m11) == 0 && offsetof(CUICEbyAffineTransform, m12) == 8 &&
              offsetof(CUICEbyAffineTransform, tx) == 16 && offsetof(CUICEbyAffineTransform, m21) == 24 &&
              offsetof(CUICEbyAffineTransform, m22) == 32 && offsetof(CUICEbyAffineTransform, ty) == 40 &&
              offsetof(CUICEbyAffineTransform, scaleX) == 48 && offsetof(CUICEbyAffineTransform, scaleY) == 56);

}  // namespace UICEby
