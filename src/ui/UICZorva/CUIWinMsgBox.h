// The display's message box: one modal box over the whole display for a request of a box type
// 0 to 12, a text and a parameter, built from its screen (screens/MsgBoxScreen.h) anew for
// every request and answered with 0 (confirmed) or 1 (not). The top deck shows the page of the
// box type; a type without a page (3, 4, 12, any other) shows the message page instead, with a
// Warning, so that every box can be answered.
//
// A confirmed entry into a boolean, integer or float parameter that does not read as a number
// (an empty text, "abc") leaves the box open and the parameter as it was, with a Warning
// naming the parameter; the text itself is never traced (it may be a PIN).
//
// While the box's root is shown it holds virtual function 46 on the main UI's action delegator
// (setActionDelegator): two reports within 350 ms send CMsgVFMVirtualFunction with function 39,
// the context help. Whatever the box pushed is popped when the root is hidden and, at the
// latest, when the box goes, however it ended.
//
// CFactory is the box factory the main application registers: create runs one box as a local
// object, hands out its address while it runs and returns its result; the box clears the place
// of its address when it goes, so a later close by that address finds nothing. Window thread.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"

namespace UICUtil {
class CUIVFMActionDelegator;
}

namespace UICZorva {

class CUIWinMsgBox : public UICUtil::IUIWinMsgBox {
public:
    class CFactory : public IFactory {
    public:
        std::int32_t create(std::int32_t boxType, const char* text, PARI::CParameter* parameter, IUIWinMsgBox** boxAddress);
        std::int32_t execute(std::int32_t boxType, const char* text, PARI::CParameter* parameter, IUIWinMsgBox** boxAddress) override
        {
            return create(boxType, text, parameter, boxAddress);
        }
    };

    CUIWinMsgBox(std::int32_t boxType, const char* text, PARI::CParameter* parameter);
    ~CUIWinMsgBox() override;

    // Not owned; null forgets it.
    static void setActionDelegator(UICUtil::CUIVFMActionDelegator* delegator) { s_delegator = delegator; }
    static UICUtil::CUIVFMActionDelegator* getActionDelegator() { return s_delegator; }

    // Whether the top deck has a page of the box type.
    static bool hasPage(std::int32_t boxType);

    PegThing* createContent() override;
    // The tree built last (its widgets live while the box is shown).
    const screens::CBuiltScreen& getBuilt() const { return m_built; }

    // New actions; the caller takes the first reference. Holding pushes the action on the
    // function's delegation stack (nothing without a delegator); giving back pops what this box
    // pushed for the function, and nothing else.
    UICI::IUIAction* createActionHoldFunction(std::int32_t function, UICI::IUIAction* action);
    UICI::IUIAction* createActionGiveBackFunction(std::int32_t function);
    std::size_t getHeldCount() const { return m_held.size(); }

protected:
    bool acceptsEntry() override;

private:
    class CHoldFunctionAction;
    class CGiveBackFunctionAction;

    void hold(std::int32_t function, UICI::IUIAction* action);
    void giveBack(std::int32_t function);

    static inline UICUtil::CUIVFMActionDelegator* s_delegator = nullptr;
    screens::CBuiltScreen m_built;
    std::vector<std::int32_t> m_held;
    std::vector<MMU::CRcPtr<CHoldFunctionAction>> m_holds;
    std::vector<MMU::CRcPtr<CGiveBackFunctionAction>> m_giveBacks;
    IUIWinMsgBox** m_address = nullptr;
};

}  // namespace UICZorva
