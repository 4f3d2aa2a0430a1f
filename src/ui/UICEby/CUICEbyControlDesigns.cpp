// The embroidery control's design actions: opening the catalogue's devices, choosing an entry
// from the list or by its number, loading a new design and adding one.
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogNode.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyControlModels.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICEby/UICEbyEvents.h"
#include "ui/UICUtil/CUIModelText.h"

#include <memory>
#include <string_view>

namespace UICEby {

namespace {

// A device name can be null, which counts as no match; otherwise the characters are compared, not
// the pointers.
bool isDevice(const UICUtil::CUIStorageDeviceCatalog& catalog, std::string_view name)
{
    const char* device = catalog.getDeviceName();
    return device != nullptr && name == device;
}

}  // namespace

void CUICEbyControl::openUserDesigns()
{
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    if (catalog == nullptr) return;
    // Either of these two devices stays as it is when already open. Any other, or none at all, is
    // replaced by the user designs.
    if (!isDevice(*catalog, "EmbroideryUserDesigns") && !isDevice(*catalog, "EBY_PC_CARD")) {
        catalog->acquireDevice("EmbroideryUserDesigns", {}, true);
    }
    catalog->setFolderPresentation(kFeatureLabelProperty);
}

void CUICEbyControl::openTestDesigns()
{
    if (UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog()) catalog->acquireDevice("EmbroideryTestDesigns", {}, true);
}

// The cast is unchecked, so this may only be called with an evUICEbySelectCatalogEntry. An event
// without an entry is ignored.
void CUICEbyControl::openEntryOf(const OXF::IOxfEvent* event)
{
    const auto* selected = static_cast<const evUICEbySelectCatalogEntry*>(event);
    if (selected->entry.isNull()) return;
    openEntryReader(UICUtil::CUIStorageDeviceCatalog::CEntryPtr(const_cast<PCC::CCatalogEntry*>(selected->entry.get())));
}

void CUICEbyControl::clearCatalogSelection()
{
    if (UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog()) catalog->setValue(-1.0F);
}

namespace {

MMU::CRcPtr<PCC::CCatalogNode> nodeOf(const evUICEbyLoadDesign& load)
{
    return MMU::CRcPtr<PCC::CCatalogNode>(const_cast<PCC::CCatalogEntry*>(load.entry.get()));
}

}  // namespace

// The first argument of loadDesign separates this from addLoadedDesign, which passes false. The
// callback may run after the control is gone, so it holds a weak reference to m_alive and touches
// the control only while that has not expired.
void CUICEbyControl::loadNewDesign(const evUICEbyLoadDesign& load)
{
    // A lettering file asks for its text first and may finish after this step.
    m_design->loadDesign(true, load.reader, nodeOf(load), 0, [this, alive = std::weak_ptr<bool>(m_alive)](UEPI::IDesign* design) {
        if (!alive.expired()) newDesignLoaded(design);
    });
}

// A null design means the load failed: the event is posted, the catalogue selection is cleared,
// and the settings and resume point stay as they were. Only a successful load resets them.
void CUICEbyControl::newDesignLoaded(UEPI::IDesign* design)
{
    if (design == nullptr) {
        postPlain(kevUICEbyNewDesign);
        clearCatalogSelection();
        return;
    }
    CMsgPARChangeParameterSender::sendBool(kMonochromeStitchingParameter, false);
    // Either model may be absent, hence the null checks.
    if (!m_resequenceModel.isNull()) m_resequenceModel->setValue(0.0F);
    if (!m_bastingModel.isNull()) m_bastingModel->setValue(0.0F);
    forgetResumePoint();
}

void CUICEbyControl::addLoadedDesign(const evUICEbyLoadDesign& load)
{
    // Only a null result, with the control still alive, is acted on here; an added design needs no
    // further step in this callback.
    m_design->loadDesign(false, load.reader, nodeOf(load), 0, [this, alive = std::weak_ptr<bool>(m_alive)](UEPI::IDesign* design) {
        if (alive.expired() || design != nullptr) return;
        postPlain(kevUICEbyAddDesign);
        clearCatalogSelection();
        forgetResumePoint();
    });
}

// CSelectDesignByNumberCB calls this with finished false while the number is being changed and
// with true at the end. Each call selects in the folder, but only the finished one touches the
// number text.
void CUICEbyControl::selectDesignByNumber(std::int32_t number, bool finished)
{
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    if (catalog == nullptr) return;
    const MMU::CRcPtr<PARI::CParameter> property(new PARI::CParameter(kCatalogNodeIndexProperty, new PARI::CVariant(number)));
    const MMU::CRcPtrConst<PCC::CCatalogEntry> found = catalog->selectEntryInFolder(property, finished);
    if (!finished || m_numberText.isNull()) return;
    if (!found.isNull()) {
        m_numberText->clear();
    } else {
        // The marker stays visible until the next input, which replaces it instead of being
        // appended to it.
        m_numberText->setText("???");
        m_numberText->setReplaceOnInput();
    }
}

}  // namespace UICEby
