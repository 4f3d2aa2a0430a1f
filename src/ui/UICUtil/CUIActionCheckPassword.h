// Guards an action with a PIN: executing it asks for the PIN in a modal entry box (kind 6,
// text "PIN", a '*' shown for each digit typed); a cancelled box runs the cancel action; a
// confirmed entry equal to the expected PIN runs the action; any other entry runs nothing and
// says "Wrong PIN!" in a message box, after which the guarded key can be tried again (there is
// no limit on tries). The expected PIN is handed
// in by the screen that builds the action (the installation's access codes, CUIAccessCode.h)
// and is kept in a parameter object of its own, which is neither published nor traced. Without
// an expected PIN nothing ever runs. Window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UIF/IUIFActionCB.h"

namespace UICUtil {

class CUIActionCheckPassword : public UIF::IUIFActionCB {
public:
    static constexpr std::int32_t kBoxKind = 6;
    static constexpr std::int32_t kEntryParameter = 234;
    static constexpr std::int32_t kNoticeKind = 0;
    static constexpr const char* kWrongPinText = "Wrong PIN!";

    CUIActionCheckPassword(const MMU::CRcPtr<PARI::CParameter>& expected, UIF::IUIFActionCB* action,
                           UIF::IUIFActionCB* cancelAction);
    // A null text is a failed check.
    CUIActionCheckPassword(const char* expectedPin, UIF::IUIFActionCB* action, UIF::IUIFActionCB* cancelAction);
    CUIActionCheckPassword();
    ~CUIActionCheckPassword() override;

    // The sending widget is ignored.
    void execute(PegThing* source) override;

private:
    // Compares every character, so the time taken does not tell how much matched.
    static bool matches(const PARI::CParameter& entry, const PARI::CParameter& expected);

    MMU::CRcPtr<PARI::CParameter> m_expected;
    MMU::CRcPtr<UIF::IUIFActionCB> m_action;
    MMU::CRcPtr<UIF::IUIFActionCB> m_cancelAction;
};

}  // namespace UICUtil
