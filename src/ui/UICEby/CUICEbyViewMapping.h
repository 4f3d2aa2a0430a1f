// The mapping between model units (the hoop's and the design engine's integer units, y
// upwards) and a widget's pixels (y downwards) that every embroidery drawing goes through.
// Linear by default; fitRotated turns the model a quarter turn and fitPerspective tilts it,
// each by setting step functions inside the value.
//
//     CUICEbyViewMapping mapping;
//     mapping.fit(0, 1300, 1000, 0, 0, 0, 479, 271, true);   // model rectangle (top above bottom)
//     std::int32_t x = 500, y = 650;
//     mapping.toScreen(x, y);                                 // (239, 135)
//
// Integer arithmetic in 32 bits, multiplying before a division that truncates toward zero.
#pragma once

#include <cstdint>

namespace UICEby {

struct CUICEbyExtent;

class CUICEbyViewMapping {
public:
    // Converts the point in place.
    using Step = void (*)(const CUICEbyViewMapping& mapping, std::int32_t& x, std::int32_t& y);

    CUICEbyViewMapping() { reset(); }
    CUICEbyViewMapping(const CUICEbyViewMapping& other) : CUICEbyViewMapping() { *this = other; }
    CUICEbyViewMapping& operator=(const CUICEbyViewMapping& other) = default;
    // Every field, the step functions included.
    bool operator==(const CUICEbyViewMapping& other) const = default;

    // Rectangle 0, spans 1, centres 0, no step functions: toScreen gives (x, -y).
    void reset();

    std::int32_t getScreenSpanX() const { return screenSpanX; }
    std::int32_t getScreenSpanY() const { return screenSpanY; }
    std::int32_t getScreenCenterX() const { return screenCenterX; }
    std::int32_t getScreenCenterY() const { return screenCenterY; }
    std::int32_t getModelSpanX() const { return modelSpanX; }
    std::int32_t getModelSpanY() const { return modelSpanY; }
    std::int32_t getModelCenterX() const { return modelCenterX; }
    std::int32_t getModelCenterY() const { return modelCenterY; }
    void setScreenSpanX(std::int32_t value) { screenSpanX = value; }
    void setScreenSpanY(std::int32_t value) { screenSpanY = value; }
    void setScreenCenterX(std::int32_t value) { screenCenterX = value; }
    void setScreenCenterY(std::int32_t value) { screenCenterY = value; }
    void setModelSpanX(std::int32_t value) { modelSpanX = value; }
    void setModelSpanY(std::int32_t value) { modelSpanY = value; }
    void setModelCenterX(std::int32_t value) { modelCenterX = value; }
    void setModelCenterY(std::int32_t value) { modelCenterY = value; }

    void toModel(std::int32_t& x, std::int32_t& y) const;
    void toScreen(std::int32_t& x, std::int32_t& y) const;

    // The model rectangle (top the largest y) onto the screen rectangle (bottom the largest
    // row). Keeps the stored rectangle and the kind.
    void fit(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t sLeft, std::int32_t sTop,
             std::int32_t sRight, std::int32_t sBottom, bool keepAspect);
    // The model turned a quarter turn counter-clockwise: model up points to the screen's left.
    void fitRotated(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t sLeft,
                    std::int32_t sTop, std::int32_t sRight, std::int32_t sBottom, bool keepAspect);
    // Tilted away from the viewer: the bottom edge 1.5 times as wide as the top edge.
    void fitPerspective(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t sLeft,
                        std::int32_t sTop, std::int32_t sRight, std::int32_t sBottom);
    // fit of an extent, its maxY as the top.
    void fit(const CUICEbyExtent& extent, std::int32_t sLeft, std::int32_t sTop, std::int32_t sRight, std::int32_t sBottom,
             bool keepAspect);

    // The linear steps alone, whatever the kind.
    void linearToScreen(std::int32_t& x, std::int32_t& y) const;
    void linearToModel(std::int32_t& x, std::int32_t& y) const;

    std::int32_t modelBottom;
    std::int32_t modelLeft;
    std::int32_t modelRight;
    std::int32_t modelTop;
    std::int32_t screenSpanX;
    std::int32_t screenSpanY;
    std::int32_t screenCenterX;
    std::int32_t screenCenterY;
    std::int32_t modelSpanX;
    std::int32_t modelSpanY;
    std::int32_t modelCenterX;
    std::int32_t modelCenterY;
    Step toModelStep;
    Step toScreenStep;
};

}  // namespace UICEby
