// The embroidery control's saving and deleting: the user's designs device, only writable
// entries listed, the free-space rule, a new entry under a unique name or an overwritten one,
// writing the combination, the confirmations and the full-storage message.
#include "interfaces/MACI/ModeRequestMessages.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "serialisation/SERI/ISerializable.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/UICEbyEvents.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UICUtil/CatalogEntryQuestions.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

#include <string_view>

namespace UICEby {

namespace {

using UICUtil::kDeleteEntryBox;
using UICUtil::kOverwriteEntryBox;
using UICUtil::kReadOnlyEntryProperty;

// The null test has to come first, because comparing a string_view with a null char pointer would
// read through that pointer. The names are compared by content, not by address.
bool onDevice(const UICUtil::CUIStorageDeviceCatalog& catalog, std::string_view name)
{
    const char* device = catalog.getDeviceName();
    return device != nullptr && name == device;
}

// The combination as the content of a catalogue entry.
class CDesignContent : public SERI::ISerializable {
public:
    // Keeps a reference to the design and copies nothing, so the design must outlive this object.
    // writeDesign meets this by building it on the stack for a single write.
    explicit CDesignContent(CUICEbyCombinedDesign& design) : m_design(design) {}
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override { return streamer; }
    const char* getName() const override { return "EBYDesign"; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        m_design.writeEngineData(streamer);
        return streamer;
    }

private:
    CUICEbyCombinedDesign& m_design;
};


}  // namespace

bool CUICEbyControl::hasRoomFor(double freeSpace, double extra, std::int32_t stitches)
{
    // Tested before extra is added, so a device reporting 0 free is refused even when the entry to
    // be replaced is large.
    if (freeSpace <= 0.0) return false;
    // Two units of space are reckoned per stitch. With 1000 free and extra 0, 499 stitches leave 2
    // and fit, while 500 leave 0 and are refused.
    const float left = static_cast<float>(freeSpace) + static_cast<float>(extra) - 2.0F * static_cast<float>(stitches);
    return left > 0.0F;
}

bool CUICEbyControl::hasFreeSpace(double extra) const
{
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    SDDI::ILogicDevice* device = catalog == nullptr ? nullptr : catalog->getStorageDevice();
    // A missing catalogue or device counts as no room, so callers take their storage-full path and
    // need no check of their own.
    if (device == nullptr) return false;
    return hasRoomFor(device->getFreeSpace(), extra, m_design->getStitchCount(nullptr));
}

void CUICEbyControl::showWritableOnly(bool on)
{
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    if (catalog == nullptr) return;
    if (!on) {
        catalog->setFilterProperty({});
        return;
    }
    catalog->setFilterProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kReadOnlyEntryProperty, new PARI::CVariant(false))));
}

void CUICEbyControl::enterSaveDeleteDesign()
{
    // Selection and stop layer mode are reset first: with neither in force, draw() treats the
    // combination as a single picture and holds no layer back.
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(false);
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    if (catalog == nullptr) {
        postPlain(kevUICEbyEscape);
        return;
    }
    // The device is switched only when neither of the two names matches, so a card that is already
    // chosen stays chosen.
    if (!onDevice(*catalog, "MyDesign") && !onDevice(*catalog, "EBY_PC_CARD")) catalog->acquireDevice("MyDesign", {}, true);
    showWritableOnly(true);
}

void CUICEbyControl::enterDeleteFromSelection()
{
    updateMode(4);
    clearCatalogSelection();
    showWritableOnly(true);
}

void CUICEbyControl::enterSaving()
{
    updateMode(3);
    UICUtil::CUIActionMsg::sendOnBus(new MSBI::CMsgAllowChangeRunMode(false));
    // The handle is kept because leaveSaving needs it to cancel the timeout. The two methods form
    // a pair: run mode changes stay disallowed from here until leaveSaving allows them again.
    m_savingTimeout = scheduleTimeout(kSavingTimeoutMs, nullptr);
}

void CUICEbyControl::leaveSaving()
{
    cancelTimeout(m_savingTimeout);
    UICUtil::CUIActionMsg::sendOnBus(new MSBI::CMsgAllowChangeRunMode(true));
}

void CUICEbyControl::saveNewDesign()
{
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    bool ok = hasFreeSpace(0.0);
    // The count limit applies to MyDesign alone. If kMaxMyDesigns were 100, a getMax() of 98 would
    // pass and 99 would be refused. A null catalogue has already made ok false through
    // hasFreeSpace.
    if (ok && catalog != nullptr && onDevice(*catalog, "MyDesign")) ok = catalog->getMax() < static_cast<float>(kMaxMyDesigns - 1);
    if (ok) {
        makeUniqueEntryName();
    } else {
        UICUtil::postStorageFull();
        postPlain(kevUICEbyError);
    }
}

void CUICEbyControl::overwriteDesign(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    if (entry.isNull()) return;
    // The old entry's size counts as room because it is being replaced. With 1000 free, an old
    // size of 5000 and 2500 stitches, 1000 + 5000 - 5000 leaves 1000 and fits. Space is checked
    // before the question, so nobody confirms an overwrite that is then refused.
    if (!hasFreeSpace(static_cast<double>(entry->getSize()))) {
        UICUtil::postStorageFull();
        postPlain(kevUICEbyError);
    } else if (UICUtil::askAboutEntry(kOverwriteEntryBox, *entry.get()) != UICUtil::IUIWinMsgBox::kConfirmed) {
        // Declining posts the same event as full storage, but without the storage message.
        postPlain(kevUICEbyError);
    } else {
        overwriteEntry(UICUtil::writableEntry(entry), entryProperties());
    }
    clearCatalogSelection();
}

MMU::CRcPtr<SDDI::CEntryProperties> CUICEbyControl::entryProperties() const
{
    MMU::CRcPtr<SDDI::CEntryProperties> properties(new SDDI::CEntryProperties);
    // Zero width and height select the default preview size, and the null design selects the whole
    // combination. The result is null when no picture could be made, and the entry then goes
    // without one.
    const MMU::CRcPtr<PARI::CParameter> picture = m_design->renderDesignBitmap(0, 0, nullptr, true);
    if (!picture.isNull()) properties->add(picture);
    UEPI::IDesign::CParameterPtr snapshot;
    m_design->getSnapshotParameter(snapshot);
    if (!snapshot.isNull()) properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(*snapshot.get())));
    // Same property and value as the filter set in showWritableOnly, so the new entry matches that
    // filter.
    properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kReadOnlyEntryProperty, new PARI::CVariant(false))));
    return properties;
}

void CUICEbyControl::createNamedEntry(const std::string& name)
{
    createEntry(name, entryProperties());
}

void CUICEbyControl::writeDesign(const evUICEbyWriteDesign& write)
{
    CDesignContent content(*m_design);
    // A missing writer and a failed write are reported alike. The null test must stay on the left
    // so that write is not called through a null pointer.
    if (write.writer.isNull() || !write.writer->write(content)) UICUtil::postStorageFull();
}

void CUICEbyControl::deleteWithConfirmation(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    // Without a catalogue nothing could be deleted: nothing is asked.
    if (entry.isNull() || getCatalog() == nullptr) return;
    // The selection is cleared below whether the user confirms or declines.
    if (UICUtil::askAboutEntry(kDeleteEntryBox, *entry.get()) == UICUtil::IUIWinMsgBox::kConfirmed) deleteEntry(entry->getName());
    clearCatalogSelection();
}

}  // namespace UICEby
