// The distance of a stitch-regulator sensor position from the origin: the square root of
// x * x + y * y over the last announced values of two parameters (245/246 for the left sensor,
// 678/679 for the right), 0 while either has no value. Every announcement of either id tells
// the observers; the number is formatted by the widget that shows it.
//
// Window thread (its receiver is bound to the thread that makes it).
#pragma once

#include <cstdint>

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSrc {

class CUICSrcModelDistance : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver, public UIF::CUIFValueModel {
public:
    CUICSrcModelDistance(std::int32_t xId, std::int32_t yId);

    float getValue() override;
    float getNumericValue() override { return getValue(); }
    float getDefault() override { return 0.0f; }
    float getMax() override { return 0.0f; }
    float getMin() override { return 0.0f; }
    UIF::CUIFPresentationModel* getItemModel(float) override { return nullptr; }
    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    std::int32_t m_xId;
    std::int32_t m_yId;
};

}  // namespace UICSrc
