#include "ui/UICSew/CUICSewUSBStickDevice.h"

#include "framework/TCSI/Assertion.h"

namespace UICSew {

CUICSewUSBStickDevice::CUICSewUSBStickDevice(UICUtil::CUIStorageDeviceCatalog* catalog, CUIStitchEditor* editor)
    : m_catalog(catalog), m_editor(editor)
{
    QEL_ASSERT(editor != nullptr);
}

}  // namespace UICSew
