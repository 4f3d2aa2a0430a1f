/*
 * Runs a modal message box and keeps track of the virtual functions it has taken over. The factory
 * puts the box on the stack and blocks in doModal(), during which createContent() builds the tree
 * and acceptsEntry() judges a typed value. Actions made for the tree call hold() and giveBack(),
 * which push and pop on the shared delegator and record each push in m_held. The destructor uses
 * that record to undo what is still pushed.
 */
#include "ui/UICZorva/CUIWinMsgBox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/MsgBoxScreen.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva {

namespace {

// The whole text is one finite number in the C locale.
bool readsAsNumber(const char* text)
{
    if (text == nullptr) return false;
    const char* end = text + std::strlen(text);
    double number = 0.0;
    // from_chars skips no leading blanks and takes no plus sign, so " 5" and "+5" fail. "5a"
    // leaves a rest, an empty text is an error, and "inf" parses but is turned away by isfinite.
    const auto [rest, error] = std::from_chars(text, end, number);
    return error == std::errc() && rest == end && rest != text && std::isfinite(number);
}

}  // namespace

// Takes over a function when executed. It holds a counted pointer to the action to push but only a
// plain pointer to the box, so detach() must run before the box goes; after that execute does
// nothing.
class CUIWinMsgBox::CHoldFunctionAction : public UICI::IUIAction {
public:
    CHoldFunctionAction(CUIWinMsgBox* box, std::int32_t function, UICI::IUIAction* action)
        : m_box(box), m_function(function), m_action(action)
    {
    }
    using IUIAction::execute;
    void execute(float) override
    {
        if (m_box != nullptr) m_box->hold(m_function, m_action.get());
    }
    void detach() { m_box = nullptr; }

private:
    CUIWinMsgBox* m_box;
    std::int32_t m_function;
    MMU::CRcPtr<UICI::IUIAction> m_action;
};

// The counterpart of the hold action, with the same plain pointer to the box and the same need for
// detach().
class CUIWinMsgBox::CGiveBackFunctionAction : public UICI::IUIAction {
public:
    CGiveBackFunctionAction(CUIWinMsgBox* box, std::int32_t function) : m_box(box), m_function(function) {}
    using IUIAction::execute;
    void execute(float) override
    {
        if (m_box != nullptr) m_box->giveBack(m_function);
    }
    void detach() { m_box = nullptr; }

private:
    CUIWinMsgBox* m_box;
    std::int32_t m_function;
};

std::int32_t CUIWinMsgBox::CFactory::create(std::int32_t boxType, const char* text, PARI::CParameter* parameter,
                                            IUIWinMsgBox** boxAddress)
{
    CUIWinMsgBox box(boxType, text, parameter);
    box.m_address = boxAddress;
    // The address is handed out before doModal(), which returns only when the box has ended; later
    // it would be of no use to a caller that wants to close the box.
    if (boxAddress != nullptr) *boxAddress = &box;
    return box.doModal();
}

CUIWinMsgBox::CUIWinMsgBox(std::int32_t boxType, const char* text, PARI::CParameter* parameter)
    : IUIWinMsgBox(boxType, text, parameter)
{
}

// The actions are detached first, so none can change m_held any more. The remaining functions are
// then given back newest first; giveBack() erases its entry even without a delegator, so the loop
// ends.
CUIWinMsgBox::~CUIWinMsgBox()
{
    // A tree that outlives the box does not reach it.
    for (const MMU::CRcPtr<CHoldFunctionAction>& action : m_holds) action->detach();
    for (const MMU::CRcPtr<CGiveBackFunctionAction>& action : m_giveBacks) action->detach();
    while (!m_held.empty()) giveBack(m_held.back());
    // The place is cleared only while it still names this box, so the address of another box
    // written there since is kept.
    if (m_address != nullptr && *m_address == this) *m_address = nullptr;
}

bool CUIWinMsgBox::hasPage(std::int32_t boxType)
{
    switch (boxType) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: return true;
    default: return false;
    }
}

PegThing* CUIWinMsgBox::createContent()
{
    if (!hasPage(getKind())) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUIWinMsgBox: box type ", getKind(),
                  " has no page; the message page is shown");
        // The kind is set to 0 before the tree is built, so a request of type 3, for example,
        // comes up with the message page.
        getModelKind()->setValue(0.0f);
    }
    m_built = screens::buildTree(screens::msgBoxScreen(), this);
    return m_built.root;
}

bool CUIWinMsgBox::acceptsEntry()
{
    // Only entries for boolean, integer and float parameters are checked; without a parameter, or
    // with one of another type, any text is accepted.
    const UICUtil::CUIModelText::ParameterPtr& parameter = getModelInput()->getParameter();
    if (parameter.isNull()) return true;
    switch (PARI::CParamInfo::getType(parameter->getId())) {
    case PARI::CVariant::Bool:
    case PARI::CVariant::Long:
    case PARI::CVariant::Float: break;
    default: return true;
    }
    if (readsAsNumber(getModelInput()->getText())) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUIWinMsgBox: the entry for parameter ",
              parameter->getId(), " is no number; the box stays open and the parameter keeps its value");
    return false;
}

UICI::IUIAction* CUIWinMsgBox::createActionHoldFunction(std::int32_t function, UICI::IUIAction* action)
{
    auto* hold = new CHoldFunctionAction(this, function, action);
    // The box keeps its own counted pointer, so the destructor can still detach the action
    // whatever the tree has done with it.
    m_holds.emplace_back(hold);
    return hold;
}

UICI::IUIAction* CUIWinMsgBox::createActionGiveBackFunction(std::int32_t function)
{
    auto* giveBack = new CGiveBackFunctionAction(this, function);
    m_giveBacks.emplace_back(giveBack);
    return giveBack;
}

void CUIWinMsgBox::hold(std::int32_t function, UICI::IUIAction* action)
{
    if (s_delegator == nullptr || action == nullptr) return;
    s_delegator->pushActionDelegator(function, action);
    // Recorded only after a real push, so m_held matches what this box has on the delegator.
    // Holding a function twice gives two entries, each needing its own give-back.
    m_held.push_back(function);
}

void CUIWinMsgBox::giveBack(std::int32_t function)
{
    const auto held = std::find(m_held.rbegin(), m_held.rend(), function);
    // A function this box does not hold is left alone, so an entry pushed by someone else is not
    // popped.
    if (held == m_held.rend()) return;
    // Converts the reverse iterator to the forward one of the same element: with 46, 17, 46 held,
    // giving back 46 removes the last entry and leaves 46, 17.
    m_held.erase(std::next(held).base());
    if (s_delegator != nullptr) s_delegator->popActionDelegator(function);
}

}  // namespace UICZorva
