// The machine controller's steps in which other packages take part: the preparation of a
// mode change and the (post-)calibration of start-up. Each carries the confirmation token of
// the system manager's step, which is not serialised: a message made from text (a script, the
// message gateway) carries none, and getToken then gives an empty reference, which holds nothing.
#pragma once

#include <cstdint>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "system/SYMI/CConfirmationToken.h"

namespace MACI {

// The mode about to be entered; the change goes on when the token is confirmed.
class CMsgMACPrepareModeChange : public TModeMessage<CMsgMACPrepareModeChange> {
    QEL_MESSAGE(CMsgMACPrepareModeChange);

    CMsgMACPrepareModeChange() = default;
    CMsgMACPrepareModeChange(std::int32_t runMode, std::int32_t subMode, SYMI::CConfirmationTokenPtr token)
        : TModeMessage(runMode, subMode), m_token(std::move(token))
    {
    }
    // A new reference to the token; empty when the message carries none.
    SYMI::CConfirmationTokenPtr getToken() const { return m_token; }

private:
    SYMI::CConfirmationTokenPtr m_token;
};

// The calibration step (PostCalibrate false) or the post-calibration step (true) has begun.
class CMsgMACSystemDoCalibrate : public MSGI::TMessage<CMsgMACSystemDoCalibrate> {
    QEL_MESSAGE(CMsgMACSystemDoCalibrate);

    CMsgMACSystemDoCalibrate() = default;
    // The sender's order: (token, PostCalibrate).
    CMsgMACSystemDoCalibrate(SYMI::CConfirmationTokenPtr token, bool postCalibrate)
        : m_token(std::move(token)), m_postCalibrate(postCalibrate)
    {
    }
    bool getPostCalibrate() const { return m_postCalibrate; }
    // A new reference to the token; empty when the message carries none.
    SYMI::CConfirmationTokenPtr getToken() const { return m_token; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PostCalibrate", m_postCalibrate); }

private:
    SYMI::CConfirmationTokenPtr m_token;
    bool m_postCalibrate = false;
};

}  // namespace MACI
