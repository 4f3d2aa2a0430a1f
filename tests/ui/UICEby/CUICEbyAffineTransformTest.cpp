// The affine design transform: where points go after each operation, the fields it leaves and
// the scale record.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/UICEby/CUICEbyAffineTransform.h"

using UICEby::CUICEbyAffineTransform;

namespace {

// Puts the fields in the order of the expected arrays below: each row of the matrix with its
// translation third, then the scale record. A translation by (2, 3) therefore reads {1, 0, 2, 0,
// 1, 3, 1, 1}.
std::array<double, 8> fieldsOf(const CUICEbyAffineTransform& t) { return {t.m11, t.m12, t.tx, t.m21, t.m22, t.ty, t.scaleX, t.scaleY}; }

// Starts from a default-built transform, which is the identity; the first case below, whose build
// does nothing, depends on that.
CUICEbyAffineTransform made(const std::function<void(CUICEbyAffineTransform&)>& build)
{
    CUICEbyAffineTransform t;
    build(t);
    return t;
}

}  // namespace

TEST(CUICEbyAffineTransformTest, EachOperationMovesPointsWhereItShould)
{
    struct Case {
        std::string name;
        std::function<void(CUICEbyAffineTransform&)> build;
        double x, y, wantX, wantY;
    };
    // The compose case captures this by reference, so it has to outlive the loop that runs the
    // builds.
    CUICEbyAffineTransform move;
    move.translate(2, 3);
    // The order of operations is what several rows pin down. Composing lets the other transform
    // act first: (1, 1) moves to (3, 4) and doubles to (6, 8), while a translate after the scale
    // doubles first and gives (4, 5). A mirror also acts before what is already there: (7, 0)
    // mirrors about x = 5 to (3, 0) and then turns to (0, 3); mirrored last it would end at (10,
    // 7).
    const std::vector<Case> cases = {
        {"identity", [](CUICEbyAffineTransform&) {}, 7, -4, 7, -4},
        {"translate", [](CUICEbyAffineTransform& t) { t.translate(-5, 9); }, 1, 1, -4, 10},
        {"rotate 90 about origin", [](CUICEbyAffineTransform& t) { t.rotate(0, 0, 90); }, 1, 0, 0, 1},
        {"rotate 180 keeps its centre", [](CUICEbyAffineTransform& t) { t.rotate(10, 10, 180); }, 10, 10, 10, 10},
        {"rotate 180 about (10, 10)", [](CUICEbyAffineTransform& t) { t.rotate(10, 10, 180); }, 11, 10, 9, 10},
        {"rotate -90 is clockwise", [](CUICEbyAffineTransform& t) { t.rotate(0, 0, -90); }, 1, 0, 0, -1},
        {"scale about origin", [](CUICEbyAffineTransform& t) { t.scale(-1, 2); }, 3, 4, -3, 8},
        {"mirror x about x = 5", [](CUICEbyAffineTransform& t) { t.mirror(5, 0, true, false); }, 7, 4, 3, 4},
        {"mirror y about y = 2", [](CUICEbyAffineTransform& t) { t.mirror(0, 2, false, true); }, 7, 5, 7, -1},
        {"mirror both", [](CUICEbyAffineTransform& t) { t.mirror(5, 2, true, true); }, 7, 5, 3, -1},
        {"compose: other first", [&](CUICEbyAffineTransform& t) { t.scale(2, 2); t.compose(move); }, 1, 1, 6, 8},
        {"translate after scale", [](CUICEbyAffineTransform& t) { t.scale(2, 2); t.translate(2, 3); }, 1, 1, 4, 5},
        {"mirror before the existing rotation",
         [](CUICEbyAffineTransform& t) { t.rotate(0, 0, 90); t.mirror(5, 0, true, false); }, 7, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // apply writes the result into its arguments, so the point is copied out of the const row
        // first.
        double x = c.x, y = c.y;
        made(c.build).apply(x, y);
        // The sine and cosine of a right angle are not exact in doubles, hence a tolerance and not
        // equality.
        EXPECT_NEAR(x, c.wantX, 1e-9);
        EXPECT_NEAR(y, c.wantY, 1e-9);
    }
}

TEST(CUICEbyAffineTransformTest, InvertingAndComposingGiveBackThePoint)
{
    CUICEbyAffineTransform t;
    t.rotate(3, 4, 30);
    t.translate(10, -2);
    t.scale(2, 0.5);
    CUICEbyAffineTransform inverse = t;
    CUICEbyAffineTransform out;
    // invert changes the object itself and also copies the result into out, so both must agree
    // field by field.
    inverse.invert(out);
    EXPECT_EQ(fieldsOf(out), fieldsOf(inverse));
    // The inverse starts a fresh scale record: t was scaled by 2 and 0.5, yet its inverse records
    // 1 and 1, not 0.5 and 2.
    EXPECT_EQ(inverse.scaleX, 1.0);
    EXPECT_EQ(inverse.scaleY, 1.0);
    // The inverse acts first and t second, which must bring any point back to where it was.
    t.compose(inverse);
    double x = 123, y = -45;
    t.apply(x, y);
    EXPECT_NEAR(x, 123, 1e-9);
    EXPECT_NEAR(y, -45, 1e-9);
}

TEST(CUICEbyAffineTransformTest, FieldsAndScaleRecordFollowTheRules)
{
    // A pure translation composed onto the identity leaves the linear part exactly the identity.
    CUICEbyAffineTransform move;
    move.translate(2, 3);
    CUICEbyAffineTransform t;
    t.compose(move);
    // Compared without tolerance: even the smallest rounding in the linear part would fail here.
    EXPECT_EQ(fieldsOf(t), (std::array<double, 8>{1, 0, 2, 0, 1, 3, 1, 1}));

    CUICEbyAffineTransform s;
    s.scale(-1, 2);
    // The matrix keeps the sign of the factor but the record does not: -1 stands in m11 and 1 in
    // scaleX.
    EXPECT_EQ(fieldsOf(s), (std::array<double, 8>{-1, 0, 0, 0, 2, 0, 1, 2}));
    // The record is set by scale, multiplied by compose, kept by setIdentity and mirror.
    s.scale(3, 0);
    // The second scale replaces the record. A factor of 0 is recorded as 1, so the 2 from before
    // is gone as well.
    EXPECT_EQ(s.scaleX, 3.0);
    EXPECT_EQ(s.scaleY, 1.0);
    CUICEbyAffineTransform half;
    half.scale(0.5, 4);
    s.compose(half);
    // Composing multiplies the records: 3 * 0.5 = 1.5 and 1 * 4 = 4.
    EXPECT_EQ(s.scaleX, 1.5);
    EXPECT_EQ(s.scaleY, 4.0);
    s.mirror(1, 1, true, true);
    EXPECT_EQ(s.scaleX, 1.5);
    s.setIdentity();
    // setIdentity resets the six matrix fields only; code that reuses a transform still finds the
    // old scale record in it.
    EXPECT_EQ(fieldsOf(s), (std::array<double, 8>{1, 0, 0, 0, 1, 0, 1.5, 4}));

    // Determinant 0: unchanged, and out still gets a copy.
    CUICEbyAffineTransform flat;
    // The translation gives the singular matrix fields other than 0, so a failed inversion that
    // cleared them would show.
    flat.translate(4, 5);
    flat.scale(0, 1);
    const std::array<double, 8> before = fieldsOf(flat);
    EXPECT_EQ(flat.determinant(), 0.0);
    CUICEbyAffineTransform out;
    // A value of its own in out makes sure that the copy is really written and not just equal by
    // chance.
    out.translate(9, 9);
    flat.invert(out);
    EXPECT_EQ(fieldsOf(flat), before);
    EXPECT_EQ(fieldsOf(out), before);

    CUICEbyAffineTransform r;
    r.rotate(5, 5, 33);
    const std::array<double, 8> rotated = fieldsOf(r);
    // With neither axis asked for, the mirror must not touch the fields at all, not even by
    // rounding, so the comparison is exact.
    r.mirror(5, 5, false, false);
    EXPECT_EQ(fieldsOf(r), rotated);

    // The engine's record: eight doubles at fixed places.
    CUICEbyAffineTransform record;
    record.m12 = 2;
    record.ty = 6;
    // Reads the object as plain doubles, which holds only while the eight fields come first and in
    // this order. A virtual method or a field put in between would shift them: m12 must stay at
    // index 1, ty at 5 and scaleY at 7.
    const auto* raw = reinterpret_cast<const double*>(&record);
    EXPECT_EQ(raw[1], 2.0);
    EXPECT_EQ(raw[5], 6.0);
    EXPECT_EQ(raw[7], 1.0);
}
