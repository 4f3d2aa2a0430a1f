// The sewing control's statechart inside started as its rows: the single-pattern and the
// combination mode with their dialogs, the entry and exit actions, and the transitions of each
// state in the order in which the state tries them. The root stands for started: it is entered
// and left with started and offered the events that started is offered.
#include "framework/OXF/OMStatechart.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/UICSewEvents.h"

namespace UICSew {

struct CUICSewControl::CChart : OXF::OMChartOf<CUICSewControl, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kNoInnerState},
        {kSingleMode, kNoInnerState},
        {kSelectPattern, kSingleMode},
        {kSelectFamilyPattern, kSingleMode},
        {kSaveSingle, kSingleMode},
        {kSavePattern, kSingleMode},
        {kDeleteSingle, kSingleMode},
        {kCombiMode, kNoInnerState},
        {kWaitCombinationChanged, kCombiMode},
        {kSelectUtilityPattern, kCombiMode},
        {kSelectOrRemovePattern, kCombiMode},
        {kCombiSelectFamilyPattern, kCombiMode},
        {kSaveCombi, kCombiMode},
        {kInsertFamilyPattern, kCombiMode},
        {kDeleteCombi, kCombiMode},
        {kLoadOrOverwriteDelete, kCombiMode},
        {kOverwriteCombination, kLoadOrOverwriteDelete},
        {kEmptyCombination, kLoadOrOverwriteDelete},
        {kLoadNewCombination, kLoadOrOverwriteDelete},
        {kLoadSave, kLoadNewCombination},
        {kDeleteCombination, kLoadNewCombination},
    };

    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                    entry                 exit
        {kSingleMode,               &S::enterSingleMode,  {}},
        {kSelectFamilyPattern,      {},                   &S::giveBackCallback},
        {kSaveSingle,               &S::openSaveDialog,   &S::giveBackCallback},
        {kSavePattern,              &S::enterSavePattern, &S::giveBackCallback},
        {kDeleteSingle,             &S::openDeleteDialog, &S::giveBackCallback},
        {kCombiMode,                &S::enterCombiMode,   &S::forgetQueuedSelection},
        {kWaitCombinationChanged,   &S::scheduleWait,     &S::stopWaiting},
        {kSelectUtilityPattern,     {},                   &S::giveBackCallback},
        {kCombiSelectFamilyPattern, {},                   &S::giveBackCallback},
        {kSaveCombi,                &S::openSaveDialog,   {&S::hideEmptyRow, &S::giveBackCallback}},
        {kInsertFamilyPattern,      {},                   &S::giveBackCallback},
        {kDeleteCombi,              &S::openDeleteDialog, &S::giveBackCallback},
        {kLoadOrOverwriteDelete,    &S::openFileDialog,   &S::giveBackCallback},
    };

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

    static constexpr OXF::OMTransition<S> transitions[] = {
        // Default entries: started by the mode parameter, and those that are not the first sub-state.
        {kNoInnerState,             OXF::OMDefault,                       &S::inCombinationMode, {}, kCombiMode},
        {kNoInnerState,             OXF::OMDefault,                       {}, {}, kSingleMode},
        {kCombiMode,                OXF::OMDefault,                       {}, {}, kSelectOrRemovePattern},
        {kLoadOrOverwriteDelete,    OXF::OMDefault,                       {}, {}, kLoadNewCombination},

        // source                   trigger                               guard, actions, target
        {kSingleMode,               evUICSewCombiMode::eventId,           {}, {}, kCombiMode},
        {kSelectPattern,            Entry::eventId,                       {}, &S::chooseSingleEntry, OXF::OMStay},
        {kSelectPattern,            Load::eventId,                        {}, &S::loadSingle, OXF::OMStay},
        {kSelectPattern,            evUICSewSelectFamilyEntry::eventId,   {}, &S::readFamilyMember<evUICSewSelectFamilyEntry>, kSelectFamilyPattern},
        {kSelectPattern,            evUICSewAddPatternToHistory::eventId, {}, &S::addToHistory, OXF::OMStay},
        {kSelectPattern,            RemovePersonal::eventId,              {}, &S::removePersonalStitch, OXF::OMStay},
        {kSelectPattern,            evUICSewBeginSave::eventId,           {}, {}, kSaveSingle},
        {kSelectPattern,            evUICSewBeginDelete::eventId,         {}, {}, kDeleteSingle},
        {kSelectPattern,            SaveButton::eventId,                  {}, {}, kSavePattern},
        {kSelectFamilyPattern,      Load::eventId,                        {}, &S::loadFamilyMember, kSelectPattern},
        {kSelectFamilyPattern,      Error::eventId,                       {}, {}, kSelectPattern},
        {kSaveSingle,               Entry::eventId,                       {}, &S::enqueueSave, OXF::OMStay},
        {kSaveSingle,               evUICSewSave::eventId,                {}, &S::saveOnSelection, OXF::OMStay},
        {kSaveSingle,               Name::eventId,                        {}, &S::createPatternEntry, OXF::OMStay},
        {kSaveSingle,               Written::eventId,                     {}, &S::writeSavedEntry, OXF::OMStay},
        {kSaveSingle,               Escape::eventId,                      {}, {}, kSelectPattern},
        {kSavePattern,              Name::eventId,                        {}, &S::createPatternEntry, OXF::OMStay},
        {kSavePattern,              Written::eventId,                     {}, &S::writePersonalEntry, kSelectPattern},
        {kSavePattern,              Error::eventId,                       {}, {}, kSelectPattern},
        {kDeleteSingle,             Entry::eventId,                       {}, &S::deleteSelected, OXF::OMStay},
        {kDeleteSingle,             Error::eventId,                       {}, &S::showDialogAgain, OXF::OMStay},
        {kDeleteSingle,             Escape::eventId,                      {}, {}, kSelectPattern},

        {kCombiMode,                evUICSewSingleMode::eventId,          {}, &S::activateFirstCategory, kSingleMode},
        {kSelectOrRemovePattern,    Entry::eventId,                       {}, &S::chooseCombiEntry, OXF::OMStay},
        {kSelectOrRemovePattern,    Load::eventId,                        {}, &S::insertLoaded, kWaitCombinationChanged},
        {kSelectOrRemovePattern,    evUICSewSelectUtilityEntry::eventId,  {}, &S::readUtility, kSelectUtilityPattern},
        {kSelectOrRemovePattern,    evUICSewSelectFamilyEntry::eventId,   {},
            &S::readFamilyMember<evUICSewSelectFamilyEntry>, kCombiSelectFamilyPattern},
        {kSelectOrRemovePattern,    evUICSewInsertFamilyEntry::eventId,   {}, &S::readFamilyMember<evUICSewInsertFamilyEntry>, kInsertFamilyPattern},
        {kSelectOrRemovePattern,    evUICSewRemovePattern::eventId,       {}, &S::removeCurrentPattern, kWaitCombinationChanged},
        {kSelectOrRemovePattern,    evUICSewRemoveAllPatterns::eventId,   {}, &S::removeAllPatternsAsked, OXF::OMStay},
        {kSelectOrRemovePattern,    evUICSewBeginSave::eventId,           {}, {}, kSaveCombi},
        {kSelectOrRemovePattern,    evUICSewBeginDelete::eventId,         {}, {}, kDeleteCombi},
        {kSelectOrRemovePattern,    LoadNew::eventId,                     {}, {}, kLoadNewCombination},
        {kSelectOrRemovePattern,    Overwrite::eventId,                   {}, {}, kOverwriteCombination},
        {kSelectOrRemovePattern,    Empty::eventId,                       {}, {}, kEmptyCombination},
        {kWaitCombinationChanged,   evUICSewCombinationChanged::eventId,  {}, &S::replayQueuedSelection, kSelectOrRemovePattern},
        {kWaitCombinationChanged,   &S::m_waitTimeout,                    {}, &S::replayQueuedSelection, kSelectOrRemovePattern},
        {kWaitCombinationChanged,   Entry::eventId,                       {}, &S::queueSelection, OXF::OMStay},
        {kSelectUtilityPattern,     Load::eventId,                        {}, &S::insertUtility, kWaitCombinationChanged},
        {kSelectUtilityPattern,     Error::eventId,                       {}, {}, kSelectOrRemovePattern},
        {kCombiSelectFamilyPattern, Load::eventId,                        {}, &S::replaceByMember, kWaitCombinationChanged},
        {kCombiSelectFamilyPattern, Error::eventId,                       {}, {}, kSelectOrRemovePattern},
        {kInsertFamilyPattern,      Load::eventId,                        {}, &S::insertMember, kWaitCombinationChanged},
        {kInsertFamilyPattern,      Error::eventId,                       {}, {}, kSelectOrRemovePattern},
        {kSaveCombi,                Entry::eventId,                       {}, &S::enqueueSave, OXF::OMStay},
        {kSaveCombi,                evUICSewSave::eventId,                {}, &S::saveOnSelection, OXF::OMStay},
        {kSaveCombi,                Name::eventId,                        {}, &S::createCombinationEntry, OXF::OMStay},
        {kSaveCombi,                Written::eventId,                     {}, &S::writeSavedEntry, OXF::OMStay},
        {kSaveCombi,                Escape::eventId,                      {}, {}, kSelectOrRemovePattern},
        {kDeleteCombi,              Entry::eventId,                       {}, &S::deleteSelected, OXF::OMStay},
        {kDeleteCombi,              Error::eventId,                       {}, &S::showDialogAgain, OXF::OMStay},
        {kDeleteCombi,              Escape::eventId,                      {}, {}, kSelectOrRemovePattern},

        {kLoadOrOverwriteDelete,    Escape::eventId,                      {}, {}, kSelectOrRemovePattern},
        {kLoadOrOverwriteDelete,    Error::eventId,                       {}, {}, kSelectOrRemovePattern},
        {kLoadSave,                 RemovePersonal::eventId,              {}, {}, kDeleteCombination},
        {kDeleteCombination,        Entry::eventId,                       {}, &S::deleteChosenCombination, OXF::OMStay},
        {kDeleteCombination,        Error::eventId,                       {}, &S::showDialogAgain, OXF::OMStay},
        {kDeleteCombination,        LoadNew::eventId,                     {}, {}, kLoadSave},
        {kLoadNewCombination,       Entry::eventId,                       {}, &S::openChosenEntry, OXF::OMStay},
        {kLoadNewCombination,       Load::eventId,                        {}, &S::loadStoredCombination, OXF::OMStay},
        {kLoadNewCombination,       SaveButton::eventId,                  {}, &S::askNameForCombination, OXF::OMStay},
        {kLoadNewCombination,       Name::eventId,                        {}, &S::createCombinationEntry, OXF::OMStay},
        {kLoadNewCombination,       Written::eventId,                     {}, &S::writeCombination, OXF::OMStay},
        {kLoadNewCombination,       Overwrite::eventId,                   {}, {}, kOverwriteCombination},
        {kLoadNewCombination,       Empty::eventId,                       {}, {}, kEmptyCombination},
        {kOverwriteCombination,     Entry::eventId,                       {}, &S::overwriteChosenCombination, OXF::OMStay},
        {kOverwriteCombination,     Written::eventId,                     {}, {&S::writeCombination, &S::enqueueEscape}, OXF::OMStay},
        {kOverwriteCombination,     SaveButton::eventId,                  {}, &S::overwriteSelectedOrAskName, OXF::OMStay},
        {kOverwriteCombination,     Name::eventId,                        {}, &S::createCombinationEntry, OXF::OMStay},
        {kOverwriteCombination,     Empty::eventId,                       {}, {}, kEmptyCombination},
        {kOverwriteCombination,     LoadNew::eventId,                     {}, {}, kLoadNewCombination},
        {kEmptyCombination,         Entry::eventId,                       {}, &S::emptyChosenCombination, OXF::OMStay},
        {kEmptyCombination,         Overwrite::eventId,                   {}, {}, kOverwriteCombination},
        {kEmptyCombination,         LoadNew::eventId,                     {}, {}, kLoadNewCombination},
    };
};

const OXF::OMStatechartTable<CUICSewControl>& CUICSewControl::innerChartTable()
{
    return CChart::table();
}

}  // namespace UICSew
