// A stored curve through two points, constant outside them ("CTwoPointLinearEquation"): YStart
// below XStart, YEnd from XEnd on, the straight line in between. Four curves of the dynamic
// tension store the same four values under names of their own: the working-point factor over
// the tension, the speed factor and the speed offset over the speed, and the needle-position
// offset over the needle position in millimetres.
#pragma once

#include <cstdint>

#include "serialisation/SERI/IComplexType.h"

namespace SERI {
class IInputStreamer;
}

namespace TTAVX1 {

class CTwoPointLinearEquation : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CTwoPointLinearEquation";

    // The names of XStart, YStart, XEnd and YEnd in the stream.
    struct CNames {
        const char* xStart;
        const char* yStart;
        const char* xEnd;
        const char* yEnd;
    };

    CTwoPointLinearEquation() = default;
    CTwoPointLinearEquation(double xStart, double yStart, double xEnd, double yEnd);

    // Computes the slope after reading.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    double getValue(double x) const;
    double getSlope() const { return m_slope; }
    // Sets the points as a read would.
    void setPoints(double xStart, double yStart, double xEnd, double yEnd);

protected:
    virtual CNames names() const { return {"XStart", "YStart", "XEnd", "YEnd"}; }
    // After every read: the slope of the points, kept while XStart equals XEnd.
    virtual void onRead();
    void computeSlope();

    double m_xStart = 0.0;
    double m_yStart = 0.0;
    double m_xEnd = 0.0;
    double m_yEnd = 0.0;
    double m_slope = 1.0;

private:
    std::uint16_t m_objectId = 1;
};

// The factor of the working point over the user's tension.
class CDynamicWorkingPoint : public CTwoPointLinearEquation {
protected:
    CNames names() const override { return {"TensionStart", "TensionSpeedFactorStart", "TensionEnd", "TensionSpeedFactorEnd"}; }
};

// The tension offset over the speed.
class CDynamicSpeedOffset : public CTwoPointLinearEquation {
protected:
    CNames names() const override { return {"SpeedStart", "TensionOffsetStart", "SpeedEnd", "TensionOffsetEnd"}; }
};

// The factor on the offset over the speed; its start value follows the working-point factor.
class CDynamicSpeedFactor : public CTwoPointLinearEquation {
public:
    // A change of more than 0.01 scales YStart from the value read.
    void setWorkingPointFactor(double factor);

protected:
    CNames names() const override { return {"SpeedStart", "TensionFactorStart", "SpeedEnd", "TensionFactorEnd"}; }
    void onRead() override;

private:
    double m_baseStart = 0.0;
    double m_workingPointFactor = 0.0;
};

// The tension offset over the needle position in millimetres.
class CDynamicLMROffset : public CTwoPointLinearEquation {
public:
    // |value(b) - value(a)|.
    double getRange(double a, double b) const;

protected:
    CNames names() const override
    {
        return {"NeedlePositionLeft", "TensionOffsetLeft", "NeedlePositionRight", "TensionOffsetRight"};
    }
};

}  // namespace TTAVX1
