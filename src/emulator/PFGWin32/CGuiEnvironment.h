// Turns the emulator's item messages into work for the operating-items thread, on the window
// thread: the output side's description of an item makes its control (and its windows on the
// operating-items thread), the input side's description shows the control's input part, and
// every value change of an item goes to its control. The control asks for changes through the
// environment's sender. A description for an id whose control exists already, a description of
// an unknown kind, and an input side's description or a value change for an id without a
// control are traced and ignored.
#pragma once

#include <cstdint>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"

namespace PFGWin32 {

class CGuiEnvironment : public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender,
                        public PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver,
                        public PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedReceiver {
public:
    // On the window thread, to which both receivers then belong.
    explicit CGuiEnvironment(std::uint32_t itemsThreadId);

    void receive(const PFEI::CMsgPFEItemInitialized& message) override;
    void receive(const PFEI::CMsgPFEItemValueChanged& message) override;

protected:
    // Subscribes to the item's value changes as soon as its output side's description is
    // taken, so that no change sent after the description is lost.
    void offered(const PFEI::CMsgPFEItemInitialized& message) override;

private:
    void post(std::uint32_t message, void* control, double* value = nullptr);

    std::uint32_t m_itemsThreadId;
};

}  // namespace PFGWin32
