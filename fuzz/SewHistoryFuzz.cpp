// libFuzzer target of the sewing history's file reader: any bytes give at most the capacity of
// entries (or none), whose values, texts and pictures can all be read.
#include <cstdint>
#include <string>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OSSWin32/COSServiceMGR.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewModelHistory.h"
#include "ui/UIF/IUIFBitmapProvider.h"
#include "ui/UIF/IUIFTextProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static UICSew::CUICSewControl* control = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        return new UICSew::CUICSewControl(nullptr);
    }();
    if (size > UICSew::CUICSewModelHistory::kMaxFileBytes) return 0;
    MMU::CRcPtr<UICSew::CUICSewModelHistory> history(new UICSew::CUICSewModelHistory(control->historySelection()));
    history->setCapacity(20);
    history->fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (history->getEntryCount() > 20) __builtin_trap();
    for (std::int32_t i = 0; i < history->getEntryCount(); ++i) {
        UICSew::CUICSewModelHistory::CHistoryItem* entry = history->getEntry(i);
        if (const char* text = entry->getValueTextProvider()->getText()) (void)std::string(text);
        entry->getBitmapProvider();
        (void)history->toBytes();
    }
    return 0;
}
