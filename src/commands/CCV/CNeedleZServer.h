// The needle position server: watches the main-shaft window "CCV_NeedleTop" while the drive
// stands (it leaves the window while the drive moves to a window) and reports item 21
// "NeedleZPositionTop" from each notification of it.
#pragma once

#include "commands/CCV/ConditionServers.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"

namespace CCV {

class CNeedleZServer : public CConditionServer,
                       public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver,
                       public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    static constexpr const char* kNeedleTopWindow = "CCV_NeedleTop";
    static constexpr const char* kNeedleBottomWindow = "CCV_NeedleBottom";

    // True: the top window (the only one the package makes); false: the bottom window, which
    // reports nothing.
    explicit CNeedleZServer(bool top);

    void receive(const UMSI::CMsgUMSDriveState& message) override;
    void receive(const UMSI::CMsgUMSPositionWindowReached& message) override;

private:
    const char* window() const { return m_top ? kNeedleTopWindow : kNeedleBottomWindow; }

    bool m_top;
};

}  // namespace CCV
