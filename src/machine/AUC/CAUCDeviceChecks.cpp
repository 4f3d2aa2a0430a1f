/*
 * Checks a root folder against a list of wanted names by striking off each name it meets; what is
 * left at the end decides the result. After an entry, the next child arrives as an
 * evAUCVisitEntry, which the table row hands back to the visitor. The space queries need no walk
 * and answer with one figure from the device.
 */
#include "machine/AUC/CAUCDeviceChecks.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/IAUCTaskResult.h"
#include "machine/AUC/TraceChannel.h"

namespace AUC {

const CAUCDevice::CTable& CAUCDeviceCheckForFiles::chartTable()
{
    // Each entry after the first comes as an event of its own, in a self-transition of running.
    static const CRows rows({
        // source trigger                  guard  actions                                              target
        {running,  evAUCVisitEntry::eventId, {},    rowAction(&CAUCDeviceCheckForFiles::visitTakenNode), running},
    });
    return rows.table();
}

CAUCDeviceCheckForFiles::CAUCDeviceCheckForFiles(OXF::OMThread* thread, std::uint32_t maxEntries)
    : CAUCDevice(thread, maxEntries, chartTable())
{
}

void CAUCDeviceCheckForFiles::onReceiveFolder(const FolderPtr& folder)
{
    // Lets a task that is started again take the new folder as its root instead of passing over it
    // as a subfolder.
    m_visiting = false;
    folder->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
}

void CAUCDeviceCheckForFiles::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "visitFolder( '", folder->getName(), "');");
    if (!m_visiting) {
        // Only the root is entered; a subfolder met later is passed over.
        m_visiting = true;
        m_currentFolder = folder;
        m_children = folder->getIterator(-1);
    }
    next(false);
}

void CAUCDeviceCheckForFiles::visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "visitEntry( '", entry->getName(), "');");
    m_currentEntry = entry;
    // Strikes off one occurrence, so a name added twice needs two entries of that name.
    const auto found = std::find(m_names.begin(), m_names.end(), entry->getName());
    if (found != m_names.end()) m_names.erase(found);
    next(true);
}

void CAUCDeviceCheckForFiles::next(bool posted)
{
    const MMU::CRcPtrConst<PCC::CCatalogNode> child = nextChild();
    if (child.isNull()) {
        finish();
    } else if (posted) {
        sendOrFail(new evAUCVisitEntry(child));
    } else {
        child->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    }
}

void CAUCDeviceCheckForFiles::visitTakenNode()
{
    OXF::takenEvent<evAUCVisitEntry>(*this).node->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
}

void CAUCDeviceCheckForFiles::finish()
{
    // The result is taken before the list is cleared for the next start. With "a" and "b" wanted
    // and only "a" present, "b" remains and the check fails; an empty list succeeds.
    const bool found = m_names.empty();
    m_names.clear();
    if (found) {
        reportSucceeded();
    } else {
        reportFailed(IAUCTaskResult::eInvalidFiles);
    }
}

void CAUCDeviceSpaceQuery::onReceiveDevice(SDDI::ILogicDevice* device)
{
    // The figure is narrowed from double to float, so large values are rounded.
    reportSucceededWithValue(device == nullptr ? -1.0f : static_cast<float>((device->*m_query)()));
}

}  // namespace AUC
