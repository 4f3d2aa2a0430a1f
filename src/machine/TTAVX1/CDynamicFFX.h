// The feed positions of the dynamic tension ("CDynamicFFX"), in millimetres relative to the
// actual stitch: at each entry into the shaft window "FFX_WorkMotion" the positions move one
// stitch on by the work feed announced last. Only with a feed driver in the system (a sender
// of CMsgFFXWorkFeedStateChanged) does it listen at all; every position it gives is multiplied
// by "Factor" (0 by default: the feed then never counts).
#pragma once

#include <cstdint>

#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/FFXI/FabricFeedXMessages.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "serialisation/SERI/IComplexType.h"

namespace TTAVX1 {

class CDynamicFFX : public SERI::IComplexType, public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    static constexpr const char* kClassName = "CDynamicFFX";
    static constexpr const char* kWindow = "FFX_WorkMotion";

    // On the dynamic tension's thread; not listening yet.
    CDynamicFFX() = default;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Listens when a feed driver exists.
    void activate();
    void deactivate();

    void receive(const UMSI::CMsgUMSPositionWindowReached& window) override;
    void onWorkFeed(const FFXI::CMsgFFXSetWorkFeedMm& message);
    void onTraversingRange(const FFXI::CMsgFFXSetMaxTraversingRangeMm& message);

    double getActual() const { return m_actual * m_factor; }
    double getLast() const { return m_last * m_factor; }
    double getNext() const { return m_next * m_factor; }
    double getOld() const { return m_old * m_factor; }
    double getMaxStroke() const { return m_maxStroke * m_factor; }
    void setFactor(double factor) { m_factor = factor; }

private:
    double m_factor = 0.0;
    double m_maxStroke = 0.0;
    double m_pendingFeed = 0.0;
    double m_actual = 0.0;
    double m_last = 0.0;
    double m_next = 0.0;
    double m_old = 0.0;
    std::uint16_t m_objectId = 1;
    CMDI::TCmdReceiver<FFXI::CMsgFFXSetWorkFeedMm, CDynamicFFX> m_workFeed{*this, &CDynamicFFX::onWorkFeed};
    CMDI::TCmdReceiver<FFXI::CMsgFFXSetMaxTraversingRangeMm, CDynamicFFX> m_range{*this, &CDynamicFFX::onTraversingRange};
};

}  // namespace TTAVX1
