/*
 * Asks the user about a stored design through the shared message box and reports full storage as a
 * message on the bus, so neither path builds a window itself.
 */
#include "ui/UICUtil/CatalogEntryQuestions.h"

#include <string>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogNode.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICUtil {

std::int32_t askAboutEntry(std::int32_t kind, const PCC::CCatalogEntry& entry)
{
    const PCC::CCatalogNode::CParameterPtr stored = entry.getProperty(CUIStorageDeviceCatalog::kThumbnailProperty);
    // The box works on its own copy, so the entry's stored picture stays untouched; without a
    // picture it gets null.
    const MMU::CRcPtr<PARI::CParameter> picture = stored.isNull() ? MMU::CRcPtr<PARI::CParameter>()
                                                                  : MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(*stored.get()));
    const std::string name = entry.getName();
    // Lives until the function returns and so spans the box's whole run.
    MACI::CMsgMACLockSystemMode::CLockSystemMode lock;
    // Tested here because execute asserts that a factory exists.
    if (IUIWinMsgBox::IFactory::getInstance() == nullptr) return IUIWinMsgBox::kNotConfirmed;
    return IUIWinMsgBox::execute(kind, name.c_str(), picture.get(), nullptr);
}

CUIStorageDeviceCatalog::CEntryPtr writableEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    return CUIStorageDeviceCatalog::CEntryPtr(const_cast<PCC::CCatalogEntry*>(entry.get()));
}

void postStorageFull()
{
    CUIActionMsg::sendOnBus(new MSBI::CMsgUIMessageBox(kStorageFullText, kStorageFullKey));
}

}  // namespace UICUtil
