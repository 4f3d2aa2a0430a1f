// The direction measured by one optical sensor of the stitch regulator, as a pointer on a dial:
// a value model over the service application's adapter of parameter 247 (KMT_DIRECTION, sensor
// index 0) or 680 (KMT_DIRECTION_2, any other index), in degrees; 0 points to the right, 90 up.
// Its bitmap provider paints the dial's pointer into the bound widget's client area
// (UICSim/DialPointer.h).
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
