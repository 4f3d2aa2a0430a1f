/*
 * Makes a new TEMP reset message whose second argument is 0 when the snapshot reports all patterns
 * selected, and 1 otherwise, including when there is no control or snapshot.
 */
#include "ui/UICSew/CUIActionSewClearStitchSettings.h"

#include "messaging/MSBI/SewMessages.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"

namespace UICSew {

MSBI::IMsg* CUIActionSewClearStitchSettings::makeMessage()
{
    CUICSewStitchSnapshotCombination* combination = m_control != nullptr ? m_control->getCombinationSnapshot() : nullptr;
    const bool allSelected = combination != nullptr && combination->isAllPatternsSelectedModelSet();
    return new MSBI::CMsgSewResetStitchSettings(MSBI::CMsgSewResetStitchSettings::TEMP, allSelected ? 0 : 1);
}

}  // namespace UICSew
