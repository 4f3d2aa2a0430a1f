// The sewing control's statechart as its rows: the UI life cycle's, and inside started the
// single-pattern and the combination mode with their dialogs, the entry and exit actions, and
// the transitions of each state in the order in which the state tries them. The root takes the
// control's own timeouts and the end of a saved entry's write, whatever the state.
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/UICSewEvents.h"

namespace UICSew {

// Builds the table on the first call and hands the same one to later callers, so the rows name
// methods by member pointer and hold nothing of a single control. kRoot and kStarted have no
// parent row here; the life cycle's own rows come from the base class's chartRows(). Work that
// must be undone sits in entry and exit pairs: kWaitCombinationChanged schedules its wait on entry
// and stops it on exit, whether the change event or the timeout ends it. Selections queued
// meanwhile are replayed on the way back to kSelectOrRemovePattern, and forgotten only when
// kCombiMode itself is left.
const UICI::CUIReactiveRows& CUICSewControl::chartRows()
{
    using S = CUICSewControl;
    using UICI::rowAction;
    using UICI::rowGuard;
    using UICI::rowTimeout;
    using OXF::OMStay;

    using Entry = evUICSewSelectCatalogEntry;
    using Load = evUICSewLoadCombination;
    using Error = evUICSewError;
    using Escape = evUICSewEscape;
    using Name = evUICSewUniqueEntryName;
    using Written = evUICSewSaveCombination;
    using LoadNew = evUICSewModeLoadNewCombination;
    using Overwrite = evUICSewModeOverwriteCombination;
    using Empty = evUICSewModeDeleteCombination;
    using SaveButton = evUICSewAddPatternToPersonalProgram;
    using RemovePersonal = evUICSewRemovePatternFromPersonalProgram;

    // Row order is behaviour. The guarded default of kStarted must stand before the unguarded one,
    // or kSingleMode would win even in combination mode. A state without a default row starts in
    // its first listed sub-state, so moving kSelectPattern or kLoadSave down the list changes
    // where their parents begin. Inner states answer before outer ones: Error in
    // kDeleteCombination shows the dialog again, while in kOverwriteCombination it falls through
    // to kLoadOrOverwriteDelete and ends in kSelectOrRemovePattern. Likewise the Escape that
    // kOverwriteCombination enqueues after writing is taken by that parent's row, so the write
    // action must stay first of the two.
    static const UICI::CUIReactiveRows rows(
        {
            {kSingleMode,               kStarted},
            {kSelectPattern,            kSingleMode},
            {kSelectFamilyPattern,      kSingleMode},
            {kSaveSingle,               kSingleMode},
            {kSavePattern,              kSingleMode},
            {kDeleteSingle,             kSingleMode},
            {kCombiMode,                kStarted},
            {kWaitCombinationChanged,   kCombiMode},
            {kSelectUtilityPattern,     kCombiMode},
            {kSelectOrRemovePattern,    kCombiMode},
            {kCombiSelectFamilyPattern, kCombiMode},
            {kSaveCombi,                kCombiMode},
            {kInsertFamilyPattern,      kCombiMode},
            {kDeleteCombi,              kCombiMode},
            {kLoadOrOverwriteDelete,    kCombiMode},
            {kOverwriteCombination,     kLoadOrOverwriteDelete},
            {kEmptyCombination,         kLoadOrOverwriteDelete},
            {kLoadNewCombination,       kLoadOrOverwriteDelete},
            {kLoadSave,                 kLoadNewCombination},
            {kDeleteCombination,        kLoadNewCombination},
        },
        {
            // Whatever the state.
            {kRoot,                     rowTimeout(&S::m_driveStartTimeout),  {}, rowAction(&S::driveStartTimedOut), OMStay},
            {kRoot,                     rowTimeout(&S::m_writeTimeout),       {}, rowAction(&S::writeTimedOut), OMStay},
            {kRoot,                     evUICSewWriteEnded::eventId,          {}, rowAction(&S::writeEndTaken), OMStay},

            // Default entries: started by the mode parameter, and those that are not the first sub-state.
            {kStarted,                  OXF::OMDefault,                       rowGuard(&S::inCombinationMode), {}, kCombiMode},
            {kStarted,                  OXF::OMDefault,                       {}, {}, kSingleMode},
            {kCombiMode,                OXF::OMDefault,                       {}, {}, kSelectOrRemovePattern},
            {kLoadOrOverwriteDelete,    OXF::OMDefault,                       {}, {}, kLoadNewCombination},

            // source                   trigger                               guard, actions, target
            {kSingleMode,               evUICSewCombiMode::eventId,           {}, {}, kCombiMode},
            {kSelectPattern,            Entry::eventId,                       {}, rowAction(&S::chooseSingleEntry), OMStay},
            {kSelectPattern,            Load::eventId,                        {}, rowAction(&S::loadSingle), OMStay},
            {kSelectPattern,            evUICSewSelectFamilyEntry::eventId,   {},
             rowAction(&S::readFamilyMember<evUICSewSelectFamilyEntry>), kSelectFamilyPattern},
            {kSelectPattern,            evUICSewAddPatternToHistory::eventId, {}, rowAction(&S::addToHistory), OMStay},
            {kSelectPattern,            RemovePersonal::eventId,              {}, rowAction(&S::removePersonalStitch), OMStay},
            {kSelectPattern,            evUICSewBeginSave::eventId,           {}, {}, kSaveSingle},
            {kSelectPattern,            evUICSewBeginDelete::eventId,         {}, {}, kDeleteSingle},
            {kSelectPattern,            SaveButton::eventId,                  {}, {}, kSavePattern},
            {kSelectFamilyPattern,      Load::eventId,                        {}, rowAction(&S::loadFamilyMember), kSelectPattern},
            {kSelectFamilyPattern,      Error::eventId,                       {}, {}, kSelectPattern},
            {kSaveSingle,               Entry::eventId,                       {}, rowAction(&S::enqueueSave), OMStay},
            {kSaveSingle,               evUICSewSave::eventId,                {}, rowAction(&S::saveOnSelection), OMStay},
            {kSaveSingle,               Name::eventId,                        {}, rowAction(&S::createPatternEntry), OMStay},
            {kSaveSingle,               Written::eventId,                     {}, rowAction(&S::writeSavedEntry), OMStay},
            {kSaveSingle,               Escape::eventId,                      {}, {}, kSelectPattern},
            {kSavePattern,              Name::eventId,                        {}, rowAction(&S::createPatternEntry), OMStay},
            {kSavePattern,              Written::eventId,                     {}, rowAction(&S::writePersonalEntry), kSelectPattern},
            {kSavePattern,              Error::eventId,                       {}, {}, kSelectPattern},
            {kDeleteSingle,             Entry::eventId,                       {}, rowAction(&S::deleteSelected), OMStay},
            {kDeleteSingle,             Error::eventId,                       {}, rowAction(&S::showDialogAgain), OMStay},
            {kDeleteSingle,             Escape::eventId,                      {}, {}, kSelectPattern},

            {kCombiMode,                evUICSewSingleMode::eventId,          {}, rowAction(&S::activateFirstCategory), kSingleMode},
            {kSelectOrRemovePattern,    Entry::eventId,                       {}, rowAction(&S::chooseCombiEntry), OMStay},
            {kSelectOrRemovePattern,    Load::eventId,                        {}, rowAction(&S::insertLoaded), kWaitCombinationChanged},
            {kSelectOrRemovePattern,    evUICSewSelectUtilityEntry::eventId,  {}, rowAction(&S::readUtility), kSelectUtilityPattern},
            {kSelectOrRemovePattern,    evUICSewSelectFamilyEntry::eventId,   {},
             rowAction(&S::readFamilyMember<evUICSewSelectFamilyEntry>), kCombiSelectFamilyPattern},
            {kSelectOrRemovePattern,    evUICSewInsertFamilyEntry::eventId,   {},
             rowAction(&S::readFamilyMember<evUICSewInsertFamilyEntry>), kInsertFamilyPattern},
            {kSelectOrRemovePattern,    evUICSewRemovePattern::eventId,       {}, rowAction(&S::removeCurrentPattern), kWaitCombinationChanged},
            {kSelectOrRemovePattern,    evUICSewRemoveAllPatterns::eventId,   {}, rowAction(&S::removeAllPatternsAsked), OMStay},
            {kSelectOrRemovePattern,    evUICSewBeginSave::eventId,           {}, {}, kSaveCombi},
            {kSelectOrRemovePattern,    evUICSewBeginDelete::eventId,         {}, {}, kDeleteCombi},
            {kSelectOrRemovePattern,    LoadNew::eventId,                     {}, {}, kLoadNewCombination},
            {kSelectOrRemovePattern,    Overwrite::eventId,                   {}, {}, kOverwriteCombination},
            {kSelectOrRemovePattern,    Empty::eventId,                       {}, {}, kEmptyCombination},
            {kWaitCombinationChanged,   evUICSewCombinationChanged::eventId,  {}, rowAction(&S::replayQueuedSelection), kSelectOrRemovePattern},
            {kWaitCombinationChanged,   rowTimeout(&S::m_waitTimeout),        {}, rowAction(&S::replayQueuedSelection), kSelectOrRemovePattern},
            {kWaitCombinationChanged,   Entry::eventId,                       {}, rowAction(&S::queueSelection), OMStay},
            {kSelectUtilityPattern,     Load::eventId,                        {}, rowAction(&S::insertUtility), kWaitCombinationChanged},
            {kSelectUtilityPattern,     Error::eventId,                       {}, {}, kSelectOrRemovePattern},
            {kCombiSelectFamilyPattern, Load::eventId,                        {}, rowAction(&S::replaceByMember), kWaitCombinationChanged},
            {kCombiSelectFamilyPattern, Error::eventId,                       {}, {}, kSelectOrRemovePattern},
            {kInsertFamilyPattern,      Load::eventId,                        {}, rowAction(&S::insertMember), kWaitCombinationChanged},
            {kInsertFamilyPattern,      Error::eventId,                       {}, {}, kSelectOrRemovePattern},
            {kSaveCombi,                Entry::eventId,                       {}, rowAction(&S::enqueueSave), OMStay},
            {kSaveCombi,                evUICSewSave::eventId,                {}, rowAction(&S::saveOnSelection), OMStay},
            {kSaveCombi,                Name::eventId,                        {}, rowAction(&S::createCombinationEntry), OMStay},
            {kSaveCombi,                Written::eventId,                     {}, rowAction(&S::writeSavedEntry), OMStay},
            {kSaveCombi,                Escape::eventId,                      {}, {}, kSelectOrRemovePattern},
            {kDeleteCombi,              Entry::eventId,                       {}, rowAction(&S::deleteSelected), OMStay},
            {kDeleteCombi,              Error::eventId,                       {}, rowAction(&S::showDialogAgain), OMStay},
            {kDeleteCombi,              Escape::eventId,                      {}, {}, kSelectOrRemovePattern},

            {kLoadOrOverwriteDelete,    Escape::eventId,                      {}, {}, kSelectOrRemovePattern},
            {kLoadOrOverwriteDelete,    Error::eventId,                       {}, {}, kSelectOrRemovePattern},
            {kLoadSave,                 RemovePersonal::eventId,              {}, {}, kDeleteCombination},
            {kDeleteCombination,        Entry::eventId,                       {}, rowAction(&S::deleteChosenCombination), OMStay},
            {kDeleteCombination,        Error::eventId,                       {}, rowAction(&S::showDialogAgain), OMStay},
            {kDeleteCombination,        LoadNew::eventId,                     {}, {}, kLoadSave},
            {kLoadNewCombination,       Entry::eventId,                       {}, rowAction(&S::openChosenEntry), OMStay},
            {kLoadNewCombination,       Load::eventId,                        {}, rowAction(&S::loadStoredCombination), OMStay},
            {kLoadNewCombination,       SaveButton::eventId,                  {}, rowAction(&S::askNameForCombination), OMStay},
            {kLoadNewCombination,       Name::eventId,                        {}, rowAction(&S::createCombinationEntry), OMStay},
            {kLoadNewCombination,       Written::eventId,                     {}, rowAction(&S::writeCombination), OMStay},
            {kLoadNewCombination,       Overwrite::eventId,                   {}, {}, kOverwriteCombination},
            {kLoadNewCombination,       Empty::eventId,                       {}, {}, kEmptyCombination},
            {kOverwriteCombination,     Entry::eventId,                       {}, rowAction(&S::overwriteChosenCombination), OMStay},
            {kOverwriteCombination,     Written::eventId,                     {},
             {rowAction(&S::writeCombination), rowAction(&S::enqueueEscape)}, OMStay},
            {kOverwriteCombination,     SaveButton::eventId,                  {}, rowAction(&S::overwriteSelectedOrAskName), OMStay},
            {kOverwriteCombination,     Name::eventId,                        {}, rowAction(&S::createCombinationEntry), OMStay},
            {kOverwriteCombination,     Empty::eventId,                       {}, {}, kEmptyCombination},
            {kOverwriteCombination,     LoadNew::eventId,                     {}, {}, kLoadNewCombination},
            {kEmptyCombination,         Entry::eventId,                       {}, rowAction(&S::emptyChosenCombination), OMStay},
            {kEmptyCombination,         Overwrite::eventId,                   {}, {}, kOverwriteCombination},
            {kEmptyCombination,         LoadNew::eventId,                     {}, {}, kLoadNewCombination},
        },
        IUIReactiveAndMsgHandler::chartRows().rows(),
        {
            // state                    entry                                exit
            {kSingleMode,               rowAction(&S::enterSingleMode),      {}},
            {kSelectFamilyPattern,      {},                                  rowAction(&S::giveBackCallback)},
            {kSaveSingle,               rowAction(&S::openSaveDialog),       rowAction(&S::giveBackCallback)},
            {kSavePattern,              rowAction(&S::enterSavePattern),     rowAction(&S::giveBackCallback)},
            {kDeleteSingle,             rowAction(&S::openDeleteDialog),     rowAction(&S::giveBackCallback)},
            {kCombiMode,                rowAction(&S::enterCombiMode),       rowAction(&S::forgetQueuedSelection)},
            {kWaitCombinationChanged,   rowAction(&S::scheduleWait),         rowAction(&S::stopWaiting)},
            {kSelectUtilityPattern,     {},                                  rowAction(&S::giveBackCallback)},
            {kCombiSelectFamilyPattern, {},                                  rowAction(&S::giveBackCallback)},
            {kSaveCombi,                rowAction(&S::openSaveDialog),       {rowAction(&S::hideEmptyRow), rowAction(&S::giveBackCallback)}},
            {kInsertFamilyPattern,      {},                                  rowAction(&S::giveBackCallback)},
            {kDeleteCombi,              rowAction(&S::openDeleteDialog),     rowAction(&S::giveBackCallback)},
            {kLoadOrOverwriteDelete,    rowAction(&S::openFileDialog),       rowAction(&S::giveBackCallback)},
        });
    // The reference stays valid after the return because the table is a function-local static; a
    // plain local would dangle. The file dialog's entry and exit actions hang on
    // kLoadOrOverwriteDelete, not on its sub-states, so switching between loading, overwriting and
    // emptying neither reopens the dialog nor gives its callback back, while entering one of them
    // straight from kSelectOrRemovePattern still opens it.
    return rows;
}

}  // namespace UICSew
