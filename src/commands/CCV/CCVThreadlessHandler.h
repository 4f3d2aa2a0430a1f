// The threadless handler: decides from the mounted tools, the embroidery settings and the run
// mode whether stitching needs thread, and requests QEL_THREADLESS_STITCHING accordingly. A
// change of a watched parameter, and a mode message of the same mode group again, can set or
// clear it; entering another mode group can only clear it.
#pragma once

#include <cstdint>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace CCV {

class CCVThreadlessHandler : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                             public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                             public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver {
public:
    // No mode group yet.
    static constexpr std::int32_t kNoModeGroup = 9;

    CCVThreadlessHandler();

    // False with a punch stitch plate or needle, or in Embroidery with the cutting tool or a
    // threadless layer mode (1 to 9, 21).
    bool isThreadNeeded() const;
    std::int32_t getLastModeGroup() const { return m_lastModeGroup; }

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const MACI::CMsgMACSystemModeChanged& message) override;

private:
    std::int32_t m_lastModeGroup = kNoModeGroup;
};

}  // namespace CCV
