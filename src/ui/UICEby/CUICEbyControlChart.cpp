// The embroidery control's statechart as its rows: the state tree, the entry and exit actions,
// and the transitions of every state in the order in which the state tests its events; below
// them the actions that the rows name.
#include <iterator>

#include "framework/OXF/OMStatechart.h"
#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyShaper.h"
#include "ui/UICEby/UICEbyEvents.h"

namespace UICEby {

// Holds the chart as constexpr tables that name states, triggers and member functions, so its data
// belongs to no single control. OXF::OMChartOf, given the control and this struct, supplies
// table(), through which chartTable() hands the rows out. The struct is nested in the control, so
// the rows can point at its private members. Actions that need a number are templates such as
// showMode<10>, because a row can store only the address of a member function and not an argument
// for it. Adding a state takes an EState value, a row in states and a name in kNames.
struct CUICEbyControl::CChart : OXF::OMChartOf<CUICEbyControl, CChart> {
    // History entry is used for two targets, kStitchIdle and kSelectDesign. Example: adjusting the
    // thread tension from kLayerFinished leads to kReadyToStitchThreadTension, and kevUICEbyEscape
    // there returns to kLayerFinished. A plain entry into kStitchIdle would start at
    // kStitchStopped and lose that place.
    static constexpr auto kHistory = OXF::OMEntry::history;

    // Each row gives a state, its parent and, where set, the history flag. The order of siblings
    // matters: without an OMDefault row the first sub-state is the one entered, so kStitchOut
    // starts in kDetectingHoop, kStitchIdle in kStitchStopped and kShaper in kRecalcStitches. The
    // flag is true for both states that are entered with kHistory, and also for kNewDesign and
    // kAddDesign, so that a return to kSelectDesign can reach a state nested one level deeper,
    // such as kNewDesignFindByNumber.
    static constexpr OXF::OMStateNode states[] = {
        {kROOT},
        {kEbyControl, kROOT},
        {kUninitialized, kEbyControl},
        {kInitialized, kEbyControl},
        {kWaitingForStart, kInitialized},
        {kEBYActivated, kInitialized},
        {kStitchOut, kEBYActivated},
        {kDetectingHoop, kStitchOut},
        {kStitchOutRecalculateStitches, kStitchOut},
        {kStitchOutCheckDesignFitsIntoHoop, kStitchOut},
        {kReadyToStitch, kStitchOut},
        {kReadyToStitchThreadTension, kReadyToStitch},
        {kThreadingPosition, kReadyToStitch},
        {kStitchRunning, kReadyToStitch},
        {kThreadTension, kStitchRunning},
        {kRunning, kStitchRunning},
        {kStitchIdle, kReadyToStitch, true},
        {kStitchStopped, kStitchIdle},
        {kSkippingStitches, kStitchIdle},
        {kReadyToStart, kStitchIdle},
        {kNextStitchOutOfHoop, kStitchIdle},
        {kLayerFinished, kStitchIdle},
        {kBeginSecured, kStitchIdle},
        {kEndlessEmbroidery, kReadyToStitch},
        {kBorderEbyRefStart, kEndlessEmbroidery},
        {kBorderEbyMoveFabric, kEndlessEmbroidery},
        {kDesignFinished, kReadyToStitch},
        {kStitchOutStitchOutSTITCHOUT, kStitchOut},
        {kStitchOutSTITCHOUT, kStitchOut},
        {kStitchOutEDITDESIGN, kStitchOut},
        {kStitchOutStitchOutEDITDESIGN, kStitchOut},
        {kStitchOutNOHOOP, kStitchOut},
        {kStitchOutStitchOutNOHOOP, kStitchOut},
        {kStitchOutHOOPMOVING, kStitchOut},
        {kStitchOutStitchOutHOOPMOVING, kStitchOut},
        {kCreateDesign, kEBYActivated},
        {kEditDesign, kCreateDesign},
        {kSelectDesign, kCreateDesign, true},
        {kNewDesign, kSelectDesign, true},
        {kNewDesignSelect, kNewDesign},
        {kNewDesignFindByNumber, kNewDesign},
        {kAddDesign, kSelectDesign, true},
        {kSelect, kAddDesign},
        {kFindByNumber, kAddDesign},
        {kCreateDesignDeleteDesign, kCreateDesign},
        {kSaveDeleteDesign, kCreateDesign},
        {kRecalculateStitches, kSaveDeleteDesign},
        {kSaveDesign, kSaveDeleteDesign},
        {kSaving, kSaveDeleteDesign},
        {kDeleteDesign, kSaveDeleteDesign},
        {kStitchSettings, kCreateDesign},
        {kChange, kStitchSettings},
        {kApply, kStitchSettings},
        {kShaper, kCreateDesign},
        {kRecalcStitches, kShaper},
        {kDoShaping, kShaper},
        {kEndlessEbyFillHoop, kCreateDesign},
        {kEndlessPrepare, kEndlessEbyFillHoop},
        {kEndlessEbyFillHoopRecalculateStitches, kEndlessEbyFillHoop},
        {kCheckDesignOutline, kCreateDesign},
        {kDetectHoop, kCheckDesignOutline},
        {kCheckDesignFitsIntoHoop, kCheckDesignOutline},
        {kCheckDesignPositions, kCheckDesignOutline},
        {kChangeThreadBrand, kCreateDesign},
        {kSTITCHOUT, kCreateDesign},
        {kCreateDesignSTITCHOUT, kCreateDesign},
        {kCreateDesignEDITDESIGN, kCreateDesign},
        {kEDITDESIGN, kCreateDesign},
        {kCreateDesignNOHOOP, kCreateDesign},
        {kNOHOOP, kCreateDesign},
        {kCreateDesignHOOPMOVING, kCreateDesign},
        {kHOOPMOVING, kCreateDesign},
    };

    // An exit action runs on every way out of its state, including transitions that belong to an
    // outer state. Example: kevUICEbyEditDesign is handled by kStitchOut, yet in kReadyToStart it
    // first cancels the timer there and then runs finishStitching of kReadyToStitch. Cleanup
    // therefore belongs here and not in single transitions. Within a braced list the order counts:
    // kDetectingHoop shows its mode before it asks for the hoop. States without a row, such as the
    // connectors' helper states, have nothing to do on entry or exit.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                                 entry                                                           exit
        {kStitchOut,                             &S::forbidCalibration,                                          {}},
        {kDetectingHoop,                         {&S::showMode<10>, &S::detectHoopOnModel},                      {}},
        {kStitchOutRecalculateStitches,          &S::startRecalculation,                                         &S::cancelRecalculation},
        {kStitchOutCheckDesignFitsIntoHoop,      &S::fitCheck,                                                   {}},
        {kReadyToStitch,                         &S::prepareStitching,                                           &S::finishStitching},
        {kReadyToStitchThreadTension,            &S::showMode<18>,                                               {}},
        {kThreadingPosition,                     &S::enterThreadingPosition,                                     &S::leaveThreadingPosition},
        {kThreadTension,                         &S::showMode<18>,                                               {}},
        {kRunning,                               {&S::resetSkipCount, &S::showMode<8>, &S::showDrawerMode<2>},   {}},
        {kStitchStopped,                         {&S::showMode<7>, &S::showDrawerMode<5>},                       &S::writeResumeSnapshot},
        {kSkippingStitches,                      {&S::showMode<23>, &S::showDrawerMode<2>},                      &S::resetSkipCount},
        {kReadyToStart,                          {&S::showMode<11>, &S::scheduleReadyToStart},                   &S::cancelReadyToStart},
        {kNextStitchOutOfHoop,                   {&S::forbidRunning, &S::showMode<16>, &S::showDrawerMode<2>},   {}},
        {kLayerFinished,                         {&S::showMode<13>, &S::showDrawerMode<2>},                      {}},
        {kBeginSecured,                          {&S::showMode<14>, &S::showDrawerMode<2>},                      {}},
        {kEndlessEmbroidery,                     &S::forbidRunning,                                              {}},
        {kBorderEbyRefStart,                     &S::enterReferenceStart,                                        &S::leaveReferenceStart},
        {kBorderEbyMoveFabric,                   &S::enterMoveFabric,                                            {}},
        {kDesignFinished,                        &S::enterDesignFinished,                                        {}},
        {kCreateDesign,                          &S::allowCalibration,                                           {}},
        {kEditDesign,                            {&S::moveHoopToDesign, &S::showDrawerMode<0>, &S::showMode<6>}, {}},
        {kNewDesignSelect,                       &S::showMode<0>,                                                {}},
        {kNewDesignFindByNumber,                 &S::showMode<1>,                                                {}},
        {kSelect,                                &S::showMode<0>,                                                {}},
        {kFindByNumber,                          &S::showMode<1>,                                                {}},
        {kCreateDesignDeleteDesign,              &S::enterDeleteFromSelection,                                   &S::showAllEntries},
        {kSaveDeleteDesign,                      &S::enterSaveDeleteDesign,                                      &S::showAllEntries},
        {kRecalculateStitches,                   &S::startRecalculation,                                         &S::cancelRecalculation},
        {kSaveDesign,                            &S::showMode<2>,                                                {}},
        {kSaving,                                &S::enterSaving,                                                &S::leaveSaving},
        {kDeleteDesign,                          {&S::clearCatalogSelection, &S::showMode<5>},                   {}},
        {kChange,                                &S::showMode<24>,                                               {}},
        {kApply,                                 &S::startRecalculation,                                         &S::cancelRecalculation},
        {kShaper,                                {},                                                             &S::discardShaping},
        {kRecalcStitches,                        &S::startRecalculation,                                         &S::cancelRecalculation},
        {kDoShaping,                             &S::showMode<32>,                                               {}},
        {kEndlessPrepare,                        &S::showMode<27>,                                               {}},
        {kEndlessEbyFillHoopRecalculateStitches, &S::startRecalculation,                                         {&S::cancelRecalculation, &S::addEndlessMarkers}
            },
        {kDetectHoop,                            {&S::showMode<10>, &S::sendDetectHoop},                         {}},
        {kCheckDesignFitsIntoHoop,               &S::fitCheck,                                                   {}},
        {kCheckDesignPositions,                  &S::enterDesignPositions,                                       {}},
        {kChangeThreadBrand,                     &S::showMode<22>,                                               {}},
    };

    // An inner state's row takes an event before the outer state's row. kSaving uses this: its
    // empty OMStay row swallows kevUICEbyEscape, which kSaveDeleteDesign would otherwise turn into
    // a return to kEditDesign. OMStay runs the actions without leaving the state, which is why
    // kStitchStopped repeats showMode<7> and showDrawerMode<5> for kevUICEbyStitchOut. Among
    // kCreateDesign's defaults the unguarded row must stay last. With an empty design and a resume
    // point, the second row enters kEditDesign and posts kevUICEbyStitchOut, which leads through
    // the helper states to kStitchOut if holdsDesigns() agrees.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // Default entries that are not the first sub-state; createDesign's is a decision.
        {kEBYActivated,                          OXF::OMDefault,                               {}, {}, kCreateDesign},
        {kReadyToStitch,                         OXF::OMDefault,                               {}, {}, kStitchIdle},
        {kStitchRunning,                         OXF::OMDefault,                               {}, {}, kRunning},
        {kEndlessEmbroidery,                     OXF::OMDefault,                               {}, {}, kBorderEbyMoveFabric},
        {kCreateDesign,                          OXF::OMDefault,                               &S::holdsAnything, {}, kEditDesign},
        {kCreateDesign,                          OXF::OMDefault,                               &S::readResumePoint,
            &S::postEvent<kevUICEbyStitchOut>, kEditDesign},
        {kCreateDesign,                          OXF::OMDefault,                               {}, {}, kSelectDesign},

        // source                                trigger                                       guard, actions, target
        {kEbyControl,                            kevUICEbyTerminate,                           {},
            {&S::releaseReferences, &S::setShouldTerminate}, OXF::OMNoTarget},
        {kUninitialized,                         kevUICEbyInitialize,                          {}, &S::initializeAction, kInitialized},
        {kInitialized,                           kevUICEbyDispatchMsg,                         {}, &S::visitDispatchedMsg, OXF::OMStay},
        {kInitialized,                           kevUICEbyDeInitialize,                        {}, &S::deinitializeAction, kUninitialized},
        {kWaitingForStart,                       kevUICEbyStart,                               {}, {}, kEBYActivated},
        {kEBYActivated,                          kevUICEbyMode,                                {}, &S::setModeOfEvent, OXF::OMStay},
        {kStitchOut,                             kevUICEbyEditDesign,                          {}, {}, kStitchOutEDITDESIGN},
        {kDetectingHoop,                         kevUICEbyHoopMovingNotAllowed,                {}, {}, kStitchOutHOOPMOVING},
        {kDetectingHoop,                         kevUICEbyNoHoopAttached,                      {},
            &S::postEvent<kevUICEbyEditDesign>, kStitchOutNOHOOP},
        {kDetectingHoop,                         kevUICEbyHoopAttached,                        {}, {}, kStitchOutRecalculateStitches},
        {kStitchOutRecalculateStitches,          kevUICEbyOK,                                  {}, {}, kStitchOutCheckDesignFitsIntoHoop},
        {kStitchOutRecalculateStitches,          kevUICEbyEscape,                              {}, {}, kStitchOutCheckDesignFitsIntoHoop},
        {kStitchOutCheckDesignFitsIntoHoop,      kevUICEbyOK,                                  {}, {}, kReadyToStitch},
        {kReadyToStitch,                         kevUICEbyStitchingStatus,                     {}, &S::applyStitchingStatus, OXF::OMStay},
        {kReadyToStitchThreadTension,            kevUICEbyStitchingStarted,                    {}, {}, kThreadTension},
        {kReadyToStitchThreadTension,            kevUICEbyEscape,                              {}, {}, kStitchIdle, kHistory},
        {kThreadingPosition,                     kevUICEbyEscape,                              {}, {}, kStitchIdle, kHistory},
        {kStitchRunning,                         kevUICEbyThreadBreakage,                      {}, {}, kSkippingStitches},
        {kStitchRunning,                         kevUICEbyStitchingStoppedByUser,              {}, {}, kStitchStopped},
        {kStitchRunning,                         kevUICEbyStitchingStoppedBeginSecured,        {}, {}, kBeginSecured},
        {kStitchRunning,                         kevUICEbyStitchingStoppedLayerFinished,       {}, &S::advanceStopLayer, kLayerFinished},
        {kStitchRunning,                         kevUICEbyStitchingStoppedDesignFinished,      {}, {}, kDesignFinished},
        {kStitchRunning,                         kevUICEbyStitchingStoppedNextStitchOutOfHoop, {}, {}, kNextStitchOutOfHoop},
        {kThreadTension,                         kevUICEbyEscape,                              {}, {}, kRunning},
        {kRunning,                               kevUICEbyAdjustThreadTension,                 {}, {}, kThreadTension},
        {kStitchIdle,                            kevUICEbyAdjustThreadTension,                 {}, {}, kReadyToStitchThreadTension},
        {kStitchIdle,                            kevUICEbyMoveHoopToThreadingPosition,         {}, {}, kThreadingPosition},
        {kStitchIdle,                            kevUICEbyEndlessEbyFillHoop,                  {}, {}, kEndlessEmbroidery},
        {kStitchIdle,                            kevUICEbyStopLayerSelected,                   {}, &S::selectStopLayerOfEvent, OXF::OMStay},
        {kStitchIdle,                            kevUICEbySkipStitches,                        {}, {}, kSkippingStitches},
        {kStitchIdle,                            kevUICEbyStitchingStarted,                    {}, {}, kStitchRunning},
        {kStitchIdle,                            kevUICEbyHoopDataChanged,                     {}, &S::addBastingOnHoopData, OXF::OMStay},
        {kStitchIdle,                            kevUICEbyEscape,                              {}, {}, kStitchStopped},
        {kStitchStopped,                         kevUICEbyRemoveBastingStitches,               {}, &S::removeBastingAction, OXF::OMStay},
        {kStitchStopped,                         kevUICEbyAddBastingStitches,                  {}, &S::addBastingOfEvent, OXF::OMStay},
        {kStitchStopped,                         kevUICEbyOK,                                  {}, {}, kReadyToStart},
        {kStitchStopped,                         kevUICEbyStitchOut,                           {},
            {&S::showMode<7>, &S::enterStopLayerMode, &S::showDrawerMode<5>}, OXF::OMStay},
        {kStitchStopped,                         kevUICEbyDesignChanged,                       {}, &S::moveHoopWhileStopped, OXF::OMStay},
        {kStitchStopped,                         kevUICEbyResequenceColorLayers,               {}, &S::resequenceOfEvent, OXF::OMStay},
        {kSkippingStitches,                      kevUICEbyOK,                                  {}, {}, kReadyToStart},
        {kSkippingStitches,                      kevUICEbyUndoSkipStitches,                    {}, &S::undoSkip, OXF::OMStay},
        {kSkippingStitches,                      kevUICEbyNearestStitchSelected,               {}, &S::skipToNearestStitch, OXF::OMStay},
        {kSkippingStitches,                      kevUICEbySkipStitches,                        {}, &S::skipStitchesOfEvent, OXF::OMStay},
        {kReadyToStart,                          &S::m_readyToStartTimeout,                    {}, {}, kStitchStopped},
        {kReadyToStart,                          kevUICEbyEscape,                              {}, {}, kStitchStopped},
        {kNextStitchOutOfHoop,                   kevUICEbyOK,                                  {}, &S::nextStitchOutOfHoop, kStitchStopped},
        {kLayerFinished,                         kevUICEbyOK,                                  {}, {}, kReadyToStart},
        {kBeginSecured,                          kevUICEbyOK,                                  {}, {}, kReadyToStart},
        {kEndlessEmbroidery,                     kevUICEbyEndlessEbyFillHoop,                  {},
            {&S::resendBastedStitches, &S::allowRunning}, kStitchIdle},
        {kBorderEbyRefStart,                     kevUICEbyDesignChanged,                       {}, &S::followDesignEnd, OXF::OMStay},
        {kBorderEbyRefStart,                     kevUICEbyEscape,                              {}, {}, kBorderEbyMoveFabric},
        {kBorderEbyMoveFabric,                   kevUICEbyOK,                                  {}, {}, kBorderEbyRefStart},
        {kDesignFinished,                        kevUICEbyEndlessEbyFillHoop,                  {}, {}, kEndlessEmbroidery},
        {kDesignFinished,                        kevUICEbyEscape,                              {},
            {&S::postFirstStopLayer, &S::enterStopLayerMode, &S::allowRunning}, kStitchIdle},

        // The connectors' paths: each helper state leads on at once.
        {kSTITCHOUT,                             OXF::OMCompletion,                            {}, {}, kCreateDesignSTITCHOUT},
        {kCreateDesignSTITCHOUT,                 OXF::OMCompletion,                            {}, {}, kStitchOutStitchOutSTITCHOUT},
        {kStitchOutStitchOutSTITCHOUT,           OXF::OMCompletion,                            {}, {}, kStitchOutSTITCHOUT},
        {kStitchOutSTITCHOUT,                    OXF::OMCompletion,                            {}, {}, kStitchOut},
        {kStitchOutEDITDESIGN,                   OXF::OMCompletion,                            {}, {}, kStitchOutStitchOutEDITDESIGN},
        {kStitchOutStitchOutEDITDESIGN,          OXF::OMCompletion,                            {}, {}, kCreateDesignEDITDESIGN},
        {kCreateDesignEDITDESIGN,                OXF::OMCompletion,                            {}, {}, kEDITDESIGN},
        {kEDITDESIGN,                            OXF::OMCompletion,                            {}, {}, kEditDesign},
        {kStitchOutNOHOOP,                       OXF::OMCompletion,                            {}, {}, kStitchOutStitchOutNOHOOP},
        {kStitchOutStitchOutNOHOOP,              OXF::OMCompletion,                            {}, {}, kCreateDesignNOHOOP},
        {kCreateDesignNOHOOP,                    OXF::OMCompletion,                            {}, {}, kNOHOOP},
        {kNOHOOP,                                OXF::OMCompletion,                            {}, {}, kEditDesign},
        {kStitchOutHOOPMOVING,                   OXF::OMCompletion,                            {}, {}, kStitchOutStitchOutHOOPMOVING},
        {kStitchOutStitchOutHOOPMOVING,          OXF::OMCompletion,                            {}, {}, kCreateDesignHOOPMOVING},
        {kCreateDesignHOOPMOVING,                OXF::OMCompletion,                            {}, {}, kHOOPMOVING},
        {kHOOPMOVING,                            OXF::OMCompletion,                            {}, {}, kEditDesign},

        {kCreateDesign,                          kevUICEbySelectTestDesign,                    {}, &S::openTestDesigns, kSelectDesign},
        {kEditDesign,                            kevUICEbyLoadDesign,                          {}, &S::loadDesignOfEvent, OXF::OMStay},
        {kEditDesign,                            kevUICEbyStartShaper,                         {}, {}, kShaper},
        {kEditDesign,                            kevUICEbyChangeThreadBrand,                   {}, {}, kChangeThreadBrand},
        {kEditDesign,                            kevUICEbyCheckDesignOutline,                  {}, {}, kCheckDesignOutline},
        {kEditDesign,                            kevUICEbyEndlessEbyFillHoop,                  {}, {}, kEndlessEbyFillHoop},
        {kEditDesign,                            kevUICEbyStitchOut,                           &S::holdsDesigns, {}, kSTITCHOUT},
        {kEditDesign,                            kevUICEbyAddDesign,                           {}, &S::openUserDesigns, kAddDesign},
        {kEditDesign,                            kevUICEbySaveDesign,                          {}, {}, kSaveDeleteDesign},
        {kEditDesign,                            kevUICEbyDeleteDesign,                        {}, {}, kDeleteDesign},
        {kEditDesign,                            kevUICEbyDesignChanged,                       {}, &S::moveHoopToDesign, OXF::OMStay},
        {kEditDesign,                            kevUICEbyChangeStitchSettings,                {}, {}, kStitchSettings},
        {kEditDesign,                            kevUICEbyEditDesign,                          {},
            {&S::showDrawerMode<0>, &S::showMode<6>}, OXF::OMStay},
        {kEditDesign,                            kevUICEbyHoopPosChanged,                      {}, {}, OXF::OMStay},
        {kEditDesign,                            kevUICEbyNewDesign,                           {}, &S::openUserDesigns, kNewDesign},
        {kSelectDesign,                          kevUICEbyDeleteDesign,                        {}, {}, kCreateDesignDeleteDesign},
        {kSelectDesign,                          kevUICEbyEditDesign,                          {}, {}, kEditDesign},
        {kNewDesign,                             kevUICEbyLoadDesign,                          {},
            {&S::showMode<28>, &S::loadDesignOfEvent}, kEditDesign},
        {kNewDesign,                             kevUICEbySelectCatalogEntry,                  {}, &S::openEntryOfEvent, OXF::OMStay},
        {kNewDesignSelect,                       kevUICEbySelectDesignByNumber,                {}, {}, kNewDesignFindByNumber},
        {kNewDesignSelect,                       kevUICEbyEscape,                              {}, &S::chooseHoopForNothing, kEditDesign},
        {kNewDesignFindByNumber,                 kevUICEbyEscape,                              {}, {}, kNewDesignSelect},
        {kAddDesign,                             kevUICEbyLoadDesign,                          {},
            {&S::showMode<28>, &S::addDesignOfEvent}, kEditDesign},
        {kAddDesign,                             kevUICEbySelectCatalogEntry,                  {}, &S::openEntryOfEvent, OXF::OMStay},
        {kSelect,                                kevUICEbySelectDesignByNumber,                {}, {}, kFindByNumber},
        {kSelect,                                kevUICEbyEscape,                              {}, {}, kEditDesign},
        {kFindByNumber,                          kevUICEbyEscape,                              {}, {}, kSelect},
        {kCreateDesignDeleteDesign,              kevUICEbySelectCatalogEntry,                  {}, &S::deleteEntryOfEvent, OXF::OMStay},
        {kCreateDesignDeleteDesign,              kevUICEbyEditDesign,                          {}, {}, kEditDesign},
        {kCreateDesignDeleteDesign,              kevUICEbyEscape,                              {}, {}, kSelectDesign, kHistory},
        {kSaveDeleteDesign,                      kevUICEbyError,                               {}, {}, kEditDesign},
        {kSaveDeleteDesign,                      kevUICEbyWriteDesign,                         {}, &S::writeDesignOfEvent, kEditDesign},
        {kSaveDeleteDesign,                      kevUICEbyEditDesign,                          {}, {}, kEditDesign},
        {kSaveDeleteDesign,                      kevUICEbyEscape,                              {}, {}, kEditDesign},
        {kRecalculateStitches,                   kevUICEbyOK,                                  {}, {}, kSaveDesign},
        {kSaveDesign,                            kevUICEbySelectCatalogEntry,                  {}, &S::overwriteEntryOfEvent, kSaving},
        {kSaveDesign,                            kevUICEbySaveDesign,                          {}, &S::saveNewDesign, kSaving},
        {kSaveDesign,                            kevUICEbyDeleteDesign,                        {}, {}, kDeleteDesign},
        {kSaving,                                kevUICEbyError,                               {}, {}, kSaveDesign},
        {kSaving,                                &S::m_savingTimeout,                          {}, &S::traceSavingTimedOut, kSaveDesign},
        {kSaving,                                kevUICEbyUniqueEntryName,                     {}, &S::createEntryOfEvent, OXF::OMStay},
        {kSaving,                                kevUICEbyEscape,                              {}, {}, OXF::OMStay},
        {kDeleteDesign,                          kevUICEbySelectCatalogEntry,                  {}, &S::deleteEntryOfEvent, OXF::OMStay},
        {kDeleteDesign,                          kevUICEbyEscape,                              {}, {}, kSaveDesign},
        {{kStitchSettings, kShaper},             kevUICEbyOK,                                  {}, {}, kEditDesign},
        {{kStitchSettings, kShaper},             kevUICEbyEscape,                              {}, {}, kEditDesign},
        {kChange,                                kevUICEbyOK,                                  {}, {}, kApply},
        {kRecalcStitches,                        kevUICEbyOK,                                  {}, {}, kDoShaping},
        {kEndlessEbyFillHoop,                    kevUICEbyEscape,                              {}, {}, kEditDesign},
        {kEndlessEbyFillHoopRecalculateStitches, kevUICEbyOK,                                  {}, {}, kEditDesign},
        {kEndlessPrepare,                        kevUICEbyOK,                                  {}, {}, kEndlessEbyFillHoopRecalculateStitches},
        {kCheckDesignOutline,                    kevUICEbyDesignChanged,                       {}, &S::moveToNearestOutlinePoint, OXF::OMStay},
        {kCheckDesignOutline,                    kevUICEbyEditDesign,                          {}, {}, kEditDesign},
        {kDetectHoop,                            kevUICEbyHoopMovingNotAllowed,                {}, {}, kEditDesign},
        {kDetectHoop,                            kevUICEbyNoHoopAttached,                      {}, {}, kEditDesign},
        {kDetectHoop,                            kevUICEbyHoopAttached,                        {}, {}, kCheckDesignFitsIntoHoop},
        {kCheckDesignPositions,                  kevUICEbyCheckDesignTopRight,                 {}, &S::moveHoopToCornerOfEvent, OXF::OMStay},
        {kCheckDesignPositions,                  kevUICEbyCheckDesignCenter,                   {}, &S::moveHoopToCornerOfEvent, OXF::OMStay},
        {kCheckDesignPositions,                  kevUICEbyCheckDesignBottomLeft,               {}, &S::moveHoopToCornerOfEvent, OXF::OMStay},
        {kCheckDesignPositions,                  kevUICEbyCheckDesignTopLeft,                  {}, &S::moveHoopToCornerOfEvent, OXF::OMStay},
        {kCheckDesignPositions,                  kevUICEbyCheckDesignBottomRight,              {}, &S::moveHoopToCornerOfEvent, OXF::OMStay},
        {kCheckDesignFitsIntoHoop,               kevUICEbyOK,                                  {}, {}, kCheckDesignPositions},
        {kChangeThreadBrand,                     kevUICEbyEscape,                              {}, {}, kEditDesign},
    };

    // Indexed directly by EState in stateName(), so the names must stand in the order of the
    // enumerators. The texts are spelled differently from the enumerators in places; kNOHOOP, for
    // example, reads "NO_HOOP_ATTACHEDHelperState".
    static constexpr const char* kNames[] = {
        "ROOT", "EbyControl", "uninitialized", "initialized", "waitingForStart", "EBYActivated",
        "stitchOut", "detectingHoop", "stitchOut_recalculateStitches", "stitchOut_checkDesignFitsIntoHoop",
        "readyToStitch", "readyToStitch_threadTension", "threadingPosition", "stitchRunning", "threadTension", "running",
        "stitchIdle", "stitchStopped", "skippingStitches", "readyToStart", "nextStitchOutOfHoop", "layerFinished", "beginSecured",
        "endlessEmbroidery", "borderEbyRefStart", "borderEbyMoveFabric", "designFinished",
        "stitchOut_stitchOut_STITCHOUTHelperState", "stitchOut_STITCHOUTHelperState", "stitchOut_EDITDESIGNHelperState",
        "stitchOut_stitchOut_EDITDESIGNHelperState", "stitchOut_NO_HOOP_ATTACHEDHelperState",
        "stitchOut_stitchOut_NO_HOOP_ATTACHEDHelperState", "stitchOut_HOOP_MOVING_NOT_ALLOWEDHelperState",
        "stitchOut_stitchOut_HOOP_MOVING_NOT_ALLOWEDHelperState",
        "createDesign", "editDesign", "selectDesign", "newDesign", "newDesign_select", "newDesign_findByNumber",
        "addDesign", "select", "findByNumber", "createDesign_deleteDesign",
        "saveDeleteDesign", "recalculateStitches", "saveDesign", "saving", "deleteDesign",
        "stitchSettings", "change", "apply", "shaper", "recalcStitches", "doShaping",
        "endlessEbyFillHoop", "endlessPrepare", "endlessEbyFillHoop_recalculateStitches",
        "checkDesignOutline", "detectHoop", "checkDesignFitsIntoHoop", "checkDesignPositions", "changeThreadBrand",
        "STITCHOUTHelperState", "createDesign_STITCHOUTHelperState", "createDesign_EDITDESIGNHelperState", "EDITDESIGNHelperState",
        "createDesign_NO_HOOP_ATTACHEDHelperState", "NO_HOOP_ATTACHEDHelperState",
        "createDesign_HOOP_MOVING_NOT_ALLOWEDHelperState", "HOOP_MOVING_NOT_ALLOWEDHelperState",
    };
    // Catches a name that was forgotten or added twice, but not two names that changed places,
    // because only the count is compared.
    static_assert(std::size(kNames) == kStateCount);
};

// Defined here because CChart is complete only in this source file; other code sees nothing but
// the finished table type. The caller gets a reference and does not own the table.
const OXF::OMStatechartTable<CUICEbyControl>& CUICEbyControl::chartTable()
{
    return CChart::table();
}

// Never returns null, so the result can go straight into a trace or a string. The texts are
// literals and stay valid for the whole run.
const char* CUICEbyControl::stateName(EState id)
{
    // Both ends are tested because the id indexes an array: -1 and kStateCount give the empty
    // string, while 0 gives "ROOT".
    return id >= 0 && id < kStateCount ? CChart::kNames[id] : "";
}

// Entry and exit actions.

void CUICEbyControl::forbidCalibration() { CModelCalibrateAllowed::setAllowed(false); }
// Entry action of kCreateDesign and the counterpart of forbidCalibration(), which kStitchOut runs
// on entry. Neither state restores the flag on exit, so it keeps the value of whichever was
// entered last. A further state beside these two would inherit that value unless it set its own.
// The setter is static, so the flag is not tied to one control.
void CUICEbyControl::allowCalibration() { CModelCalibrateAllowed::setAllowed(true); }
// Used by kDetectingHoop, which then waits for one of three events: hoop attached goes on to the
// recalculation, while no hoop and hoop moving not allowed both lead back to kEditDesign. The
// outline check asks in its own way, through sendDetectHoop().
void CUICEbyControl::detectHoopOnModel() { m_hoop->detectHoop(); }
// Runs when kRunning is entered and when kSkippingStitches is left. A skip count therefore lives
// no longer than one stay in kSkippingStitches, whether that ends with OK, with Escape or because
// stitching starts.
void CUICEbyControl::resetSkipCount() { setSkipCount(0); }
// Exit action of kStitchStopped, so the snapshot is taken after whatever was changed during the
// stop, such as added basting stitches or a new order of the color layers. The OMStay rows of that
// state do not trigger it.
void CUICEbyControl::writeResumeSnapshot() { m_design->writeResumeSnapshotXml(); }
// The handle has to be kept in this member because the transition from kReadyToStart back to
// kStitchStopped names the member itself as its trigger. If stitching has not started when the
// time is up, the control falls back to kStitchStopped.
void CUICEbyControl::scheduleReadyToStart() { m_readyToStartTimeout = scheduleTimeout(kReadyToStartTimeoutMs, nullptr); }
// Runs on every exit from kReadyToStart, including the one the timeout itself causes. Without it
// the timer would still be pending after stitching has started.
void CUICEbyControl::cancelReadyToStart() { cancelTimeout(m_readyToStartTimeout); }
// Entry action of kNextStitchOutOfHoop and kEndlessEmbroidery. Neither state lifts the ban in an
// exit action, so a transition that leads back to stitching has to see to that itself.
void CUICEbyControl::forbidRunning() { sendRunningAllowed(false); }
// Stands only in transitions, as their last action: when kEndlessEmbroidery is left for
// kStitchIdle, and when kDesignFinished is left with Escape. A new row from one of these states to
// kStitchIdle needs it too, since entering kStitchIdle does not allow running.
void CUICEbyControl::allowRunning() { sendRunningAllowed(true); }
// Exit action of kCreateDesignDeleteDesign and kSaveDeleteDesign, so the design selection does not
// inherit a list reduced to writable entries. Moving between kSaveDesign, kSaving and
// kDeleteDesign does not leave kSaveDeleteDesign and so does not run it.
void CUICEbyControl::showAllEntries() { showWritableOnly(false); }
// Sends the request as a message instead of going through m_hoop as detectHoopOnModel() does.
// kDetectHoop waits for the same three events afterwards, but here a failed detection returns to
// kEditDesign directly, without the helper states, because the outline check already lies inside
// kCreateDesign.
void CUICEbyControl::sendDetectHoop() { EBYI::CMsgEBYDetectHoop::CMsgEBYDetectHoopSender::send(); }
// Counterpart of the setStopLayerMode(false) in enterMoveFabric(). It runs when kDesignFinished is
// left with Escape and when kStitchStopped receives kevUICEbyStitchOut.
void CUICEbyControl::enterStopLayerMode() { m_design->setStopLayerMode(true); }

// Entry action of kBorderEbyMoveFabric, the sub-state in which kEndlessEmbroidery starts. The
// outer state is entered first, so running is already forbidden when the hoop begins to move.
// Escape from kBorderEbyRefStart enters the state again and repeats all of these steps, including
// the move to the park position.
void CUICEbyControl::enterMoveFabric()
{
    m_hoop->moveToParkPosition();
    updateMode(25);
    setDrawerMode(0);
    // The index -1 stands for no design, so none remains selected while the fabric is being moved.
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(false);
}

// Exit action of kShaper, so it runs after OK as well as after Escape, and also when the user
// leaves during the recalculation, before kDoShaping was reached. The chart's OK row applies
// nothing itself; it only leads to kEditDesign.
void CUICEbyControl::discardShaping()
{
    // The instance can be null, since the state can be left when no shaper exists. There is
    // nothing to discard then, and the transition goes on as usual.
    if (CUICEbyShaper* shaper = CUICEbyShaper::getInstance()) shaper->doAction(CUICEbyShaper::kDiscard);
}

// Second of the two exit actions of kEndlessEbyFillHoopRecalculateStitches. It comes after
// cancelRecalculation(), so no recalculation is still under way when the markers are added to the
// design.
void CUICEbyControl::addEndlessMarkers()
{
    // Has to come before addMarkers(), which adds what is prepared here.
    m_endless->prepareMarkers();
    m_endless->addMarkers();
}

// Guards and the actions of the transitions.

bool CUICEbyControl::holdsDesigns() const { return m_design->getDesignCount() > 0; }
// Asks a different question from holdsDesigns(). This guard decides whether kCreateDesign starts
// in kEditDesign, while holdsDesigns() decides whether stitching out may begin. With a design
// count of 0 in kEditDesign, kevUICEbyStitchOut finds no other row in the outer states and changes
// nothing.
bool CUICEbyControl::holdsAnything() const { return !m_design->isEmpty(); }

// Hands a wrapped message to the control by double dispatch: accept() calls back the handler for
// the message's own type. The row stands at kInitialized and no inner state has one for this
// event, so messages are handled the same way in each of its sub-states and have no effect in
// kUninitialized.
void CUICEbyControl::visitDispatchedMsg()
{
    // takenEvent views the event now being processed as the named type, so that type has to fit
    // the trigger of the row that names this action. The same holds for each action below that
    // uses it; putting one on a row with another trigger would read the wrong event.
    const auto& message = OXF::takenEvent<evUICEbyDispatchMsg>(*this).message;
    // An event without a message is consumed with no effect.
    if (!message.isNull()) message->accept(*this);
}

// Sets the mode that the event carries, whereas showMode<> has it fixed in the row. The row stands
// at kEBYActivated and stays, so the mode can change in any sub-state without the state itself
// changing; the next entry action that shows a mode replaces it.
void CUICEbyControl::setModeOfEvent() { updateMode(OXF::takenEvent<evUICEbyMode>(*this).mode); }
// The row stands at kReadyToStitch, so a status is applied while stitching runs and while it is
// idle, but not earlier, for instance during hoop detection.
void CUICEbyControl::applyStitchingStatus() { onStitchingStatus(OXF::takenEvent<evUICEbyStitchingStatus>(*this)); }
// Runs on the transition to kLayerFinished, before that state shows its mode, so the index already
// names the next layer there: after layer 0 it is 1. The transition to kDesignFinished does not
// use it and leaves the index alone.
void CUICEbyControl::advanceStopLayer() { m_design->setCurrentStopLayer(m_design->getCurrentStopLayerIndex() + 1); }

// Needs both layers from the event because selectStopLayer() works on the change and not only on
// the new value. It is offered in all of kStitchIdle, which is also where the event from
// postFirstStopLayer() arrives.
void CUICEbyControl::selectStopLayerOfEvent()
{
    const auto& selected = OXF::takenEvent<evUICEbyStopLayerSelected>(*this);
    selectStopLayer(selected.previousLayer, selected.newLayer);
}

void CUICEbyControl::addBastingOnHoopData()
{
    // Basting follows new hoop data only while the first stop layer is current. With setting 2 at
    // layer 0 the action gets true, with setting 1 it gets false, and with setting 0 or at layer 1
    // nothing is added.
    if (bastingSetting() > 0 && m_design->getCurrentStopLayerIndex() == 0) addBastingAction(bastingSetting() == 2);
}

// Here the flag comes from the event and takes the place of the comparison with 2 in
// addBastingOnHoopData(). Neither the setting nor the layer is tested, but the row exists only in
// kStitchStopped.
void CUICEbyControl::addBastingOfEvent() { addBastingAction(OXF::takenEvent<evUICEbyAddBastingStitches>(*this).enable); }
// Accepted only in kStitchStopped, so the order of the layers cannot change through this event
// while the needle is running or stitches are being skipped.
void CUICEbyControl::resequenceOfEvent() { resequenceAction(OXF::takenEvent<evUICEbyResequenceColorLayers>(*this).enable); }
// The event names a stitch by its index, but skipStitchesBy() expects a distance. With the current
// stitch at 100, choosing 120 skips 20 ahead, and choosing 80 skips 20 back.
void CUICEbyControl::skipToNearestStitch() { skipStitchesBy(OXF::takenEvent<evUICEbyNearestStitchSelected>(*this).newStitch - m_currentStitchIndex); }
// Works only inside kSkippingStitches. In the other sub-states of kStitchIdle the same event
// merely enters kSkippingStitches, and its count is not used; the next such event is the first to
// skip stitches.
void CUICEbyControl::skipStitchesOfEvent() { skipStitchesBy(OXF::takenEvent<evUICEbySkipStitches>(*this).count); }

// Runs when kEndlessEmbroidery is left for kStitchIdle. In that row it stands before
// allowRunning(), so the stitch data is sent before running is allowed again.
void CUICEbyControl::resendBastedStitches()
{
    // Without basting nothing is sent again; the transition and its allowRunning() still take
    // place.
    if (bastingSetting() <= 0) return;
    // The engine data is set to null before the send, not after it, so that the send does not
    // start from the old data.
    m_design->setEngineData(nullptr);
    m_design->sendStitchData(0);
}

// Keeps the hoop at the end of the design while the reference start is being set in
// kBorderEbyRefStart: each design change there moves it to the new end position.
void CUICEbyControl::followDesignEnd()
{
    // Both values are filled in by getEndPosition(); they start at 0 so that moveTo() never
    // receives an uninitialized coordinate.
    std::int32_t x = 0, y = 0;
    m_design->getEndPosition(x, y);
    m_hoop->moveTo(x, y);
}

// Posts the selection instead of calling selectStopLayer(), because the chart is still leaving
// kDesignFinished. By the time the event is handled in kStitchIdle, the remaining actions of the
// row have switched on the stop layer mode and allowed running.
void CUICEbyControl::postFirstStopLayer() { post(new evUICEbyStopLayerSelected(0, 0)); }
// The state decides what kevUICEbyLoadDesign means: kEditDesign and kNewDesign load it as a new
// design through this action, while kAddDesign uses addDesignOfEvent(). From kNewDesign, mode 28
// is shown first and stays until the entry into kEditDesign shows mode 6.
void CUICEbyControl::loadDesignOfEvent() { loadNewDesign(OXF::takenEvent<evUICEbyLoadDesign>(*this)); }
void CUICEbyControl::addDesignOfEvent() { addLoadedDesign(OXF::takenEvent<evUICEbyLoadDesign>(*this)); }
// Passes on the current event as it is, without takenEvent, so openEntryOf() has to find the entry
// in it. Both kNewDesign and kAddDesign use it and stay in their state.
void CUICEbyControl::openEntryOfEvent() { openEntryOf(getCurrentEvent()); }

// Belongs to Escape from kNewDesignSelect. It runs before kEditDesign is entered, so the choice of
// a hoop precedes moveHoopToDesign(), the first entry action there.
void CUICEbyControl::chooseHoopForNothing()
{
    // Both conditions are needed: a design that is already loaded or a hoop that is already chosen
    // must not be overridden just because the selection was cancelled.
    if (m_design->isEmpty() && !m_hoop->hasHoop()) m_hoop->selectHoop(2, false);
}

// The event kevUICEbySelectCatalogEntry opens an entry while a design is being selected, deletes
// it in kCreateDesignDeleteDesign and kDeleteDesign, and overwrites it in kSaveDesign. A row
// placed in the wrong state would therefore destroy data. The delete rows stay, so several entries
// can be deleted one after the other.
void CUICEbyControl::deleteEntryOfEvent() { deleteWithConfirmation(OXF::takenEvent<evUICEbySelectCatalogEntry>(*this).entry); }
// The row stands at kSaveDeleteDesign, so it works from each of its sub-states, and it leads
// straight to kEditDesign without passing through kSaving.
void CUICEbyControl::writeDesignOfEvent() { writeDesign(OXF::takenEvent<evUICEbyWriteDesign>(*this)); }
// Runs before kSaving is entered. From there an error or the timeout leads back to kSaveDesign, so
// the user can choose again, while kevUICEbyEditDesign ends the whole branch in kEditDesign.
void CUICEbyControl::overwriteEntryOfEvent() { overwriteDesign(OXF::takenEvent<evUICEbySelectCatalogEntry>(*this).entry); }
// Saving under a new name needs a further event: saveNewDesign() leads into kSaving, and the
// unique name arrives there later. The row stays in kSaving, so the error and timeout rows still
// cover the creation of the entry.
void CUICEbyControl::createEntryOfEvent() { createNamedEntry(OXF::takenEvent<evUICEbyUniqueEntryName>(*this).name); }
// Five rows of kCheckDesignPositions share this action, and the event id alone tells which
// position is meant, the center being one of them. A new position needs its own event and row, and
// moveHoopToCorner() has to know the id.
void CUICEbyControl::moveHoopToCornerOfEvent() { moveHoopToCorner(getCurrentEvent()->getId()); }

}  // namespace UICEby
