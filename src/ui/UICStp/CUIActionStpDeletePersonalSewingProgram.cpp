/*
 * Requests the deletion of the personal sewing programs when the scope last given to setAppScope
 * covers sewing. execute turns first to MyCombination, then to Personal, and skips a catalogue
 * that is null.
 */
#include "ui/UICStp/CUIActionStpDeletePersonalSewingProgram.h"

#include "ui/UICStp/TraceChannel.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

namespace UICStp {

namespace {

constexpr std::int32_t kSewingScope = 8;
constexpr std::int32_t kBothScope = 12;

}  // namespace

bool CUIActionStpDeletePersonalSewingProgram::create()
{
    IUIAction::addRef();
    return true;
}

void CUIActionStpDeletePersonalSewingProgram::terminate()
{
    // This can be the last reference, so nothing may touch the object after it.
    IUIAction::release();
}

void CUIActionStpDeletePersonalSewingProgram::execute(float)
{
    // Compares whole values, not bits: 4 returns here, 8 and 12 go on.
    if (m_scope != kSewingScope && m_scope != kBothScope) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIActionStpDeletePersonalSewingProgram: delete, scope ",
              m_scope);
    if (m_myCombination != nullptr) {
        if (setupInitialised) {
            m_myCombination->deleteAllCatalogEntriesRecursively();
        } else {
            m_myCombination->emptyAllCatalogEntries();
        }
    }
    if (m_personal != nullptr) m_personal->deleteAllCatalogEntriesRecursively();
}

}  // namespace UICStp
