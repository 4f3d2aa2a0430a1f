// Edits one machine parameter in the message box: the box (of the action's layout, 5 text, 6
// calculator) opens over a copy of the parameter's last announcement and, when the user
// confirms, the edited copy goes out as one change request (nothing is saved). Id -1 makes an
// action that does nothing. Window thread: the box runs modally.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UICI/IUIAction.h"

namespace UICUtil {

class CUIActionEditParameter : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    CUIActionEditParameter(std::int32_t id, std::int32_t layout) : m_id(id), m_layout(layout) {}

    using IUIAction::execute;
    // The value is ignored.
    void execute(float) override;

    // Runs a box of the layout over a copy of the last announcement of the id (a parameter
    // without values when there was none); the edited copy when the user confirmed, else empty.
    static MMU::CRcPtr<PARI::CParameter> editInBox(std::int32_t id, std::int32_t layout);

private:
    std::int32_t m_id;
    std::int32_t m_layout;
};

}  // namespace UICUtil
