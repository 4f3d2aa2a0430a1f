// The direction measured by one optical sensor of the stitch regulator, as a pointer on a dial:
// a value model over the service application's adapter of parameter 247 (KMT_DIRECTION, sensor
// index 0) or 680 (KMT_DIRECTION_2, any other index), in degrees; 0 points to the right, 90 up.
// Its bitmap provider paints the dial into the bound widget's client area: a blue pointer of
// radius min(width, height) / 2 - 4 from the centre, a green dot at the centre and a red one at
// the tip. A value that is not a number, or one of many turns, is reduced to whole degrees
// first (UICSim::degreesToAngle).
//
// A thing of the service application: create takes the adapter and makes the painter,
// terminate lets both go; in between every change of the parameter repaints. Window thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICI {
class CUIParamAdapter;
class CUIParameters;
}  // namespace UICI

namespace UICSrc {

class CUICSrcModelKMTDirection : public UICI::IUIThing, public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    static constexpr std::int32_t kFirstSensorParameter = 247;
    static constexpr std::int32_t kSecondSensorParameter = 680;
    static constexpr std::uint32_t kPointerColour = 0x0000BF;
    static constexpr std::uint32_t kCentreColour = 0x00BF00;
    static constexpr std::uint32_t kTipColour = 0xBF0000;

    class CAngleDrawer : public UIF::IUIFBitmapProvider {
    public:
        // A failed check without a model (not counted).
        explicit CAngleDrawer(CUICSrcModelKMTDirection* model);
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* thing) override;

    private:
        CUICSrcModelKMTDirection* m_model;
    };

    // A failed check without parameters.
    CUICSrcModelKMTDirection(UICI::CUIParameters* parameters, std::int32_t sensorIndex);
    ~CUICSrcModelKMTDirection() override;

    bool create() override;
    void terminate() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override { return m_painter.get(); }
    float getDefault() override { return 0.0f; }
    float getMax() override;
    float getMin() override;
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    void onModelChanged() override { notifyAll(); }

    std::int32_t getParameterId() const { return m_sensorIndex != 0 ? kSecondSensorParameter : kFirstSensorParameter; }

private:
    void dropAdapter();

    std::int32_t m_sensorIndex;
    MMU::CRcPtr<CAngleDrawer> m_painter;
    UICI::CUIParamAdapter* m_adapter = nullptr;
    UICI::CUIParameters* m_parameters;
};

}  // namespace UICSrc
