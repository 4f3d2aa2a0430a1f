#include "ui/UIF/CUIFPopupPanel.h"

#include "framework/MMU/CUntypedMemPool.h"
#include "framework/TCSI/Assertion.h"

namespace UIF {

namespace {

MMU::CUntypedMemPool& popupPool()
{
    static auto* p = new MMU::CUntypedMemPool(CUIFPopupPanel::kPoolBlocks, sizeof(CUIFPopupPanel), "CUIFPopupPanel");
    return *p;
}

}  // namespace

void* CUIFPopupPanel::operator new(std::size_t size)
{
    QEL_ASSERT(size == sizeof(CUIFPopupPanel));
    return popupPool().allocate();
}

void CUIFPopupPanel::operator delete(void* block)
{
    popupPool().free(block);
}

void CUIFPopupPanel::close()
{
    invalidate(false);
    if (Parent()) Parent()->Remove(this, false);
}

int CUIFPopupPanel::Message(const PegMessage& mesg)
{
    if ((mesg.wType == PM_CLOSE || mesg.wType == PM_LBUTTONUP) && (!mesg.pTarget || mesg.pTarget == this)) {
        close();
        return 1000;
    }
    return CUIFPanel::Message(mesg);
}

}  // namespace UIF
