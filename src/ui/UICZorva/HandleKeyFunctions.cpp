/*
 * Ties key functions to machine actions in two separate steps. installProgrammableFunctions fills
 * the numbered slots with function objects, some wrapped in others; bindHandleKeys gives the
 * delegator one action for each row of the binding table. Those actions are made with a parameter
 * number, not with a function object.
 */
#include "ui/UICZorva/HandleKeyFunctions.h"

#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/CUIFunction.h"
#include "ui/UICZorva/CUIFunctionSecure.h"
#include "ui/UICZorva/CUIMachineFunctions.h"

namespace UICZorva {

const std::vector<HandleKeyBinding>& handleKeyBindings()
{
    // Columns follow HandleKeyBinding: function, display, parameter, pressed, source. Rows pair up
    // by parameter and source, one for the press and one for the release: 70 and 76 both carry
    // parameter 651 and source 1.
    static const std::vector<HandleKeyBinding> bindings = {
        {70, 0, 651, true, 1},  {71, 0, 652, true, 1},  {72, 0, 653, true, 1},  {73, 0, 654, true, 1},
        {76, 0, 651, false, 1}, {77, 0, 652, false, 1}, {78, 0, 653, false, 1}, {79, 0, 654, false, 1},
        {74, 1, 651, true, 2},  {75, 1, 652, true, 2},  {88, 1, 653, true, 2},  {89, 1, 654, true, 2},
        {80, 1, 651, false, 2}, {81, 1, 652, false, 2}, {90, 1, 653, false, 2}, {91, 1, 654, false, 2},
        {49, 0, 663, true, 3},  {87, 0, 663, false, 3},
    };
    return bindings;
}

void installProgrammableFunctions(OXF::OMThread* thread)
{
    setProgrammableFunction(6, nullptr);
    // Each wrapper is given the function inside it, so the nesting matters: here StopUSC holds the
    // safety check, which holds the securing function. Slot 1 has the check without StopUSC, slot
    // 3 the reverse, slots 4 and 5 neither.
    setProgrammableFunction(0, new CUIFunctionStopUSC(new CUIFunctionCheckSafetyCondition(new CUIFunctionSecure(thread))));
    setProgrammableFunction(1, new CUIFunctionCheckSafetyCondition(new CUIFunctionStartStopMaindrive));
    setProgrammableFunction(2, new CUIFunctionStopUSC(new CUIFunctionCheckSafetyCondition(new CUIFunctionHalfStitch)));
    setProgrammableFunction(3, new CUIFunctionStopUSC(new CUIFunctionToggleFootPosition));
    setProgrammableFunction(4, new CUIFunctionRPMPlusMinus(-10));
    setProgrammableFunction(5, new CUIFunctionRPMPlusMinus(10));
    setProgrammableFunction(7, new CUIFunctionStopUSC(new CUIFunctionCheckSafetyCondition(new CUIFunctionCutThread)));
}

void bindHandleKeys(UICUtil::CUIVFMActionDelegator& delegator)
{
    for (const HandleKeyBinding& b : handleKeyBindings()) {
        delegator.addActionDelegator(
            b.function, new CUIActionActivateDisplay(b.display, new CUIActionProgrammableFunction(b.parameter, b.pressed, b.source)));
    }
}

}  // namespace UICZorva
