/*
 * Asks for a PIN and runs one of two actions depending on the outcome. Expected and typed PIN are
 * both held as parameter objects, so matches can compare them as text whatever type their values
 * have. execute goes through cancel, missing value, mismatch and match in that order, and each of
 * the first three ends it.
 */
#include "ui/UICUtil/CUIActionCheckPassword.h"

#include <string>

#include "framework/TCSI/Assertion.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICUtil {

namespace {

// Wraps the text in a parameter with the same id as the typed entry. The assertion stands before
// the variant is built from the pointer.
PARI::CParameter* pinParameter(const char* pin)
{
    QEL_ASSERT(pin != nullptr);
    return new PARI::CParameter(CUIActionCheckPassword::kEntryParameter, new PARI::CVariant(pin));
}

}  // namespace

CUIActionCheckPassword::CUIActionCheckPassword(const MMU::CRcPtr<PARI::CParameter>& expected, UIF::IUIFActionCB* action,
                                               UIF::IUIFActionCB* cancelAction)
    : m_expected(expected), m_action(action), m_cancelAction(cancelAction)
{
}

CUIActionCheckPassword::CUIActionCheckPassword(const char* expectedPin, UIF::IUIFActionCB* action,
                                               UIF::IUIFActionCB* cancelAction)
    : m_expected(pinParameter(expectedPin)), m_action(action), m_cancelAction(cancelAction)
{
}

CUIActionCheckPassword::CUIActionCheckPassword() = default;

CUIActionCheckPassword::~CUIActionCheckPassword() = default;

bool CUIActionCheckPassword::matches(const PARI::CParameter& entry, const PARI::CParameter& expected)
{
    const PARI::CVariant* typedValue = entry.getValue(PARI::CParameter::Temp, true);
    const PARI::CVariant* wantedValue = expected.getValue(PARI::CParameter::Temp, true);
    // A missing value on either side counts as a mismatch, never as equality.
    if (typedValue == nullptr || wantedValue == nullptr) return false;
    std::string typed;
    std::string wanted;
    PARI::CVariant::toString(typedValue, typed);
    PARI::CVariant::toString(wantedValue, wanted);
    // Differences are gathered with OR, so a later equal character cannot clear an earlier one.
    // Typed "12" against "123" starts at 1 for the length, and the third step compares '\0' with
    // '3'. Typed "1234" agrees in all three characters and fails by the length alone.
    unsigned difference = typed.size() == wanted.size() ? 0u : 1u;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const char c = i < typed.size() ? typed[i] : '\0';
        difference |= static_cast<unsigned char>(c ^ wanted[i]);
    }
    return difference == 0;
}

void CUIActionCheckPassword::execute(PegThing*)
{
    // A new, empty entry for every run, so digits from an earlier try do not reappear.
    const MMU::CRcPtr<PARI::CParameter> entry(new PARI::CParameter(kEntryParameter, new PARI::CVariant("")));
    const std::int32_t result = IUIWinMsgBox::executeMasked(kBoxKind, "PIN", entry.get());
    if (result != IUIWinMsgBox::kConfirmed) {
        if (!m_cancelAction.isNull()) m_cancelAction->execute(static_cast<PegThing*>(nullptr));
        return;
    }
    // A confirmed box without a value ends quietly, with neither the notice nor the cancel action.
    if (!PARI::CParameter::hasValue(entry, PARI::CParameter::Temp, true)) return;
    // Has to come before the dereference below, since the default constructor leaves m_expected
    // null.
    if (!PARI::CParameter::hasValue(m_expected, PARI::CParameter::Temp, true)) return;
    if (!matches(*entry.get(), *m_expected.get())) {
        IUIWinMsgBox::execute(kNoticeKind, kWrongPinText, nullptr, nullptr);
        return;
    }
    if (!m_action.isNull()) m_action->execute(static_cast<PegThing*>(nullptr));
}

}  // namespace UICUtil
