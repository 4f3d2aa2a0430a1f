/*
 * Calls the static registration of message, command and stored-object classes, so that they can be
 * created by name. registerClasses() runs through three stretches, one for each of these kinds,
 * and a package may appear in several of them: UMSI and MACI have two message groups and a command
 * group. Where a package hands over to a function of its own, as UICI, VFM and UMS do, a new class
 * is added there; otherwise it needs its header above and one call here. No result is returned or
 * checked in this function.
 */
#include "framework/MAIN/ClassRegistrations.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/CMsgCCVLimit.h"
#include "commands/CCVI/ConditionItemCommands.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "commands/CCVI/ConditionSetCommands.h"
#include "commands/CCVI/ConditionSetMessages.h"
#include "commands/CCVI/LimitCommands.h"
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/CCmdConditional.h"
#include "commands/CMDI/CCmdFromFile.h"
#include "commands/CMDI/CCmdLock.h"
#include "commands/CMDI/CCmdParallel.h"
#include "commands/CMDI/CCmdRepeat.h"
#include "commands/CMDI/CCmdSimple.h"
#include "commands/CMDI/CCmdTryCatch.h"
#include "commands/CMDI/CCmdValueMapping.h"
#include "commands/CMDI/CMsgCMDOutput.h"
#include "commands/CMDI/CalculationCommands.h"
#include "commands/CMDI/FunctionCommands.h"
#include "commands/CMDI/MeasuringCommands.h"
#include "commands/CMDI/MessageScriptCommands.h"
#include "commands/CMDI/TraceCommands.h"
#include "commands/CMDI/VariableObservationCommands.h"
#include "commands/CMDI/VariableValueCommands.h"
#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "interfaces/EMFI/MediumInterface.h"
#include "interfaces/KICI/KeyCommands.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/LMSI/LengthMeasurementMessages.h"
#include "interfaces/MACI/ModeCommands.h"
#include "interfaces/EBYI/DataLinkMessages.h"
#include "interfaces/EBYI/EmbroideryCommands.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "interfaces/FFXI/FabricFeedXCommands.h"
#include "interfaces/FFXI/FabricFeedXMessages.h"
#include "interfaces/FFYI/FabricFeedYCommands.h"
#include "interfaces/FFYI/FabricFeedYMessages.h"
#include "interfaces/NBCI/NeedleBarClutchCommands.h"
#include "interfaces/NBCI/NeedleBarClutchMessages.h"
#include "interfaces/NPXI/NeedlePositionCommands.h"
#include "interfaces/NPXI/NeedlePositionMessages.h"
#include "interfaces/PFPI/PresserFootCommands.h"
#include "interfaces/PFPI/PresserFootMessages.h"
#include "interfaces/TTAI/ThreadTensionCommands.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "interfaces/UFYI/UpperFeedYMessages.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/MACI/ModeStepCommands.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "interfaces/MSSI/SpeedSensorCommands.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/PDCI/PointingCommands.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/CalibrationCommands.h"
#include "interfaces/UMSI/DriveCommands.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/USCI/CMsgUSCState.h"
#include "interfaces/USCI/RunControlCommands.h"
#include "interfaces/UMSI/DriveObserverMessages.h"
#include "interfaces/UMSI/StartControlCommands.h"
#include "interfaces/UMSI/WindowCommands.h"
#include "machine/UMS/Registrations.h"
#include "interfaces/UMSI/WindowLimitMessages.h"
#include "interfaces/USSI/ShaftSecurityCommands.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "machine/VFM/Registrations.h"
#include "interfaces/WFCI/FootControlMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "io/IOPI/CCmdIOPUartReadAndAnalyseThreadTension.h"
#include "io/IOPI/CMsgIOPBobbinRecognition.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "io/IOPI/IicCommands.h"
#include "io/IOPI/PermanentInputCommands.h"
#include "io/IOPI/PointCommands.h"
#include "io/IOPI/RampStrategyClass.h"
#include "io/IOPI/StepperCommands.h"
#include "io/IOPI/UartCommands.h"
#include "messaging/MSGI/CMsgValue.h"
#include "messaging/SPDS/CMsgSPDReceive.h"
#include "messaging/SPDS/CMsgSPDSend.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterCommands.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "parameters/PARI/TransferCommands.h"
#include "persistence/FSACmd/FSACommands.h"
#include "system/EXMI/CMsgEXMThrowException.h"
#include "system/PDOI/CCmdPDOPowerDown.h"
#include "system/SYMI/CCmdSYMGetSubModeStringToId.h"
#include "system/TCS/CMsgTCSEnableLogToFile.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"
#include "ui/UICI/Registrations.h"

namespace MAIN {

// Their order among themselves carries no dependency; each package adds its classes here:
// message classes first, then command classes, then the classes of stored objects.
void registerClasses()
{
    // TCS
    TCS::CMsgTCSEnableLogToFile::registerClass();
    // TCS, like MSGI, EXMI and SPDS after it, has a message group only, so there is no matching
    // group to keep in step in the command stretch.
    TCS::CMsgTCSWriteLogToFile::registerClass();
    // MSGI
    MSGI::CMsgValue::registerClass();
    // CMDI
    CMDI::CMsgCMDOutput::registerClass();
    // EXMI
    EXMI::CMsgEXMThrowException::registerClass();
    // SPDS
    SPDS::CMsgSPDReceive::registerClass();
    SPDS::CMsgSPDSend::registerClass();
    // PARI
    PARI::CMsgPARParameterChanged::registerClass();
    // This class and CMsgPARParameterChanged above each have a command of the same stem further
    // down, CCmdPARChangeParameter and CCmdPARParameterChanged. Registering the message does not
    // register the command, so a rename on one side leaves the other line to be handled by itself.
    PARI::CMsgPARChangeParameter::registerClass();
    // From here to the end of the group the classes exist in message form only; the PARI command
    // group has no class with one of these three stems.
    PARI::CMsgPARClearParameterLayer::registerClass();
    PARI::CMsgPARResetParameterToFactory::registerClass();
    PARI::CMsgPARSaveParameterSettings::registerClass();
    // IOPI
    IOPI::CMsgIOPStepperTiming::registerClass();
    // IOPI is spread over all three stretches: these two messages, a long command group, and the
    // ramp strategy classes among the stored objects at the end. A new IOPI class goes into the
    // stretch of its kind.
    IOPI::CMsgIOPBobbinRecognition::registerClass();
    // PFEI (not CMsgPFEItemInitialized, which cannot be created by name)
    PFEI::CMsgPFESaveItemValues::registerClass();
    // The PFEI headers are included from the emulator folder, so this framework file needs that
    // folder to compile. PFEI has no command group.
    PFEI::CMsgPFEChangeItemValue::registerClass();
    PFEI::CMsgPFEItemValueChanged::registerClass();
    // UMSI
    UMSI::CMsgUMSPositionAdjustWindowSize::registerClass();
    // A type of its own beside CMsgUMSMoveToWindow, so each needs its line. Only the plain one has
    // a command of the same stem, CCmdUMSMoveToWindow.
    UMSI::CMsgUMSMoveToWindowFast::registerClass();
    UMSI::CMsgUMSHammerForbid::registerClass();
    UMSI::CMsgUMSMoveToWindow::registerClass();
    UMSI::CMsgUMSPositionSetMinWindowTime::registerClass();
    UMSI::CMsgUMSOverCurrentControl::registerClass();
    // This one has a counterpart in CCmdUMSPositionSetMaxSpeed; CMsgUMSPositionSetMinWindowTime
    // and CMsgUMSOverCurrentControl above have none.
    UMSI::CMsgUMSPositionSetMaxSpeed::registerClass();
    UMSI::CMsgUMSResult::registerClass();
    // Three classes share the stem ImmediatelyBeforeStart: the bare name, Ok and Failed. The two
    // outcomes are types, not values within one message, so dropping one of the three lines would
    // leave that outcome, or the message itself, impossible to create by name.
    UMSI::CMsgUMSImmediatelyBeforeStartFailed::registerClass();
    UMSI::CMsgUMSDisableStartResult::registerClass();
    UMSI::CMsgUMSImmediatelyBeforeStartOk::registerClass();
    UMSI::CMsgUMSImmediatelyBeforeStart::registerClass();
    // Here one class, CMsgUMSDisableStartResult, stands for the result, unlike the separate Ok and
    // Failed above. CCmdUMSDisableStart is the command of the same stem.
    UMSI::CMsgUMSDisableStart::registerClass();
    // MACI
    MACI::CMsgMACRequestedSystemModeNotSet::registerClass();
    // Five messages of this group have a command with the same stem in the MACI command group:
    // ChangeSystemMode, ChangeToPreviousSystemMode, PrepareModeChange,
    // UnlockAndChangeToPreviousSystemMode and LockSystemMode. A change to one of these names
    // concerns two lines in this function.
    MACI::CMsgMACChangeSystemMode::registerClass();
    MACI::CMsgMACChangeToPreviousSystemMode::registerClass();
    MACI::CMsgMACPrepareModeChange::registerClass();
    MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::registerClass();
    MACI::CMsgMACLockSystemMode::registerClass();
    // No command has exactly this stem; the nearest is CCmdMACWaitSystemDoCalibrate.
    // CMsgMACSystemModeChanged is not in this group but in the second MACI group, after CCVI.
    MACI::CMsgMACSystemDoCalibrate::registerClass();
    // USSI
    USSI::CMsgUSSSet::registerClass();
    // Each of the two USSI messages has a checking command by name, CCmdUSSCheckSet and
    // CCmdUSSCheckState.
    USSI::CMsgUSSState::registerClass();
    // USCI
    USCI::CMsgUSCState::registerClass();
    // MSSI
    MSSI::CMsgMSSResult::registerClass();
    MSSI::CMsgMSSSet::registerClass();
    // Of the three MSSI messages only CMsgMSSResult shares its stem with a command, CCmdMSSResult;
    // this one and CMsgMSSSet exist as messages alone.
    MSSI::CMsgMSSToggleStopPosition::registerClass();
    // KICI
    KICI::CMsgKICActivateLED::registerClass();
    KICI::CMsgKICKeyStateChanged::registerClass();
    // VFMI
    VFMI::CMsgVFMVirtualFunction::registerClass();
    // PDCI
    PDCI::CMsgPDCPointingStateChanged::registerClass();
    // None of the four PDCI messages has a command of the same stem; the package's one command
    // line is CCmdPDCClick.
    PDCI::CMsgPDCSetCalibrationPoint::registerClass();
    PDCI::CMsgPDCCalibrationDone::registerClass();
    PDCI::CMsgPDCCalibrationResult::registerClass();
    // MIEI
    MIEI::CMsgMIEEncoderValueChanged::registerClass();
    // WFCI
    WFCI::CMsgWFCNewFootControlDetected::registerClass();
    WFCI::CMsgWFCAcceptNewFootControl::registerClass();
    WFCI::CMsgWFCNewFootControlPedalPressed::registerClass();
    // Spelled FeetControls, so a search for FootControl finds the three classes above but not this
    // one.
    WFCI::CMsgWFCRejectAllFeetControls::registerClass();
    // LMSI
    LMSI::CMsgLMSActivate::registerClass();
    LMSI::CMsgLMSValueChanged::registerClass();
    // EMFI
    EMFI::CMsgEMFMediumNotification::registerClass();
    // SRCI
    SRCI::CMsgSRCTestCommand::registerClass();
    // CCmdSRCCheckTestResponse in the command stretch is named after this message; the other two
    // SRCI messages have no such counterpart.
    SRCI::CMsgSRCTestResponse::registerClass();
    SRCI::CMsgSRCTestUserConfirmed::registerClass();
    // SWCI
    SWCI::CMsgSWCLoadNewCombination::registerClass();
    SWCI::CMsgSWCSelectPattern::registerClass();
    // AODI
    AODI::CMsgAODStartPlayingWaveFile::registerClass();
    AODI::CMsgAODStopPlayingWaveFile::registerClass();
    // Starting, stopping and the change of state are three types, and AODI has no command group,
    // so these lines are all that this function registers for the package.
    AODI::CMsgAODPlayingWaveFileStateChanged::registerClass();
    // ASLI
    ASLI::CMsgASLSewResult::registerClass();
    ASLI::CMsgASLSew::registerClass();
    ASLI::CMsgASLRange::registerClass();
    ASLI::CMsgASLSetStitchLength::registerClass();
    ASLI::CMsgASLFabricMovedTooFast::registerClass();
    // UICI
    UICI::registerUICIClasses();
    // BCPI
    BCPI::CMsgBCPAppConnected::registerClass();
    // BCPI returns to one line for each class after the UICI call above, which stands for a whole
    // set. A UICI class that is not found in this function is to be looked for in
    // registerUICIClasses().
    BCPI::CMsgBCPPackage::registerClass();
    // EBYI
    EBYI::CMsgEBYStitchData::registerClass();
    EBYI::CMsgEBYRunningIsAllowed::registerClass();
    EBYI::CMsgEBYMoveHoopToPosition::registerClass();
    // The name extends the one above it, CMsgEBYMoveHoopToPosition, but both are types in their
    // own right: registering the longer one does not make the shorter one known.
    EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::registerClass();
    // The related command name has one word more, CCmdEBYMoveHoopToDefinedPosition. Search for
    // DefinedPosition to find both.
    EBYI::CMsgEBYMoveToDefinedPosition::registerClass();
    EBYI::CMsgEBYDetectHoop::registerClass();
    // CalibrateModule and DetectHoop are the two EBYI stems that occur both as a message and as a
    // command; the other names in the two groups differ.
    EBYI::CMsgEBYCalibrateModule::registerClass();
    EBYI::CMsgEBYHoopStatus::registerClass();
    EBYI::CMsgEBYStitchingStarted::registerClass();
    EBYI::CMsgEBYStitchingStatus::registerClass();
    // Started, Status and Stopped are three types, so code that follows a stitching run has to
    // deal with three message classes, not with one that carries a phase.
    EBYI::CMsgEBYStitchingStopped::registerClass();
    EBYI::CMsgEBYHoopPosition::registerClass();
    EBYI::CMsgEBYModuleSensorsActiveState::registerClass();
    EBYI::CMsgEBYErrorCode::registerClass();
    EBYI::CMsgEBYEmbroideryTimes::registerClass();
    EBYI::CMsgEBYWriteStitchIndexToEeprom::registerClass();
    EBYI::CMsgEBYIncreaseThreadTensionOnEbyStart::registerClass();
    EBYI::CMsgEBYTriggerThreadTensionStrategy::registerClass();
    EBYI::CMsgEBYTraceBufferElement::registerClass();
    EBYI::CMsgEBYSendData::registerClass();
    EBYI::CMsgEBYReceiveData::registerClass();
    // Ends the longest message group, twenty-two calls, against seven for the EBYI commands.
    EBYI::CMsgEBYSetUartDeviceBaudrate::registerClass();
    // CCVI
    CCVI::CMsgCCVConditionSetResult::registerClass();
    CCVI::CMsgCCVCheckConditionSet::registerClass();
    // This class and CMsgCCVCheckConditionSet have commands of the same stem, as does CMsgCCVLimit
    // at the end of the group. Asserting is a separate type on both sides, not an option of the
    // plain check.
    CCVI::CMsgCCVCheckAndAssertConditionSet::registerClass();
    CCVI::CMsgCCVIgnoreConditionSet::registerClass();
    CCVI::CMsgCCVConditionSetUserCancelled::registerClass();
    CCVI::CMsgCCVConditionItemStateChanged::registerClass();
    CCVI::CMsgCCVConditionItemViolated::registerClass();
    CCVI::CMsgCCVConditionItemUserConfirmed::registerClass();
    // For a condition item both user answers have a class, Confirmed and Cancelled; for a
    // condition set this group has only CMsgCCVConditionSetUserCancelled.
    CCVI::CMsgCCVConditionItemUserCancelled::registerClass();
    CCVI::CMsgCCVLimit::registerClass();
    // MACI
    MACI::CMsgMACSystemModeChanged::registerClass();
    // UMSI
    UMSI::CMsgUMSPositionWindowReached::registerClass();
    // Second UMSI message group; the larger one stands after PFEI, so look in both before adding a
    // class. Of these three, CMsgUMSPositionWindowReached has a command of the same stem.
    UMSI::CMsgUMSPositionRegisterWindow::registerClass();
    UMSI::CMsgUMSDriveState::registerClass();

    // NPXI
    NPXI::CMsgNPXSetMaxTraversingRangeMm::registerClass();
    NPXI::CMsgNPXSetCurrent::registerClass();
    NPXI::CMsgNPXMoveToPositionSteps::registerClass();
    NPXI::CMsgNPXCalibrate::registerClass();
    // The unit is part of the class name: Mm here and Steps in CMsgNPXMoveToPositionSteps are two
    // types, so a sender picks the unit by picking the class. Among the commands, Steps occurs
    // only in CCmdNPXMoveToVariableSteps.
    NPXI::CMsgNPXMoveToPositionMm::registerClass();
    NPXI::CMsgNPXStateChanged::registerClass();
    // FFXI
    FFXI::CMsgFFXMoveToPositionSteps::registerClass();
    FFXI::CMsgFFXSetWorkFeedMm::registerClass();
    FFXI::CMsgFFXSetCurrent::registerClass();
    FFXI::CMsgFFXSetMaxTraversingRangeMm::registerClass();
    FFXI::CMsgFFXCalibrate::registerClass();
    // The six stems of this group come back in FFYI and UFYI, for example CMsgFFXCalibrate,
    // CMsgFFYCalibrate and CMsgUFYCalibrate. The package letters inside the class name keep them
    // apart, so take care when copying a line from one group to another: both the namespace and
    // the class name have to change.
    FFXI::CMsgFFXWorkFeedStateChanged::registerClass();
    // NBCI
    NBCI::CMsgNBCEnableDeclutch::registerClass();
    NBCI::CMsgNBCSetBastingMagnet::registerClass();
    NBCI::CMsgNBCSetNeedleBarClutch::registerClass();
    NBCI::CMsgNBCStateChanged::registerClass();
    // NBCI has five messages but one command, CCmdNBCState, whose name matches none of them
    // exactly.
    NBCI::CMsgNBCSkipStitch::registerClass();
    // PFPI
    PFPI::CMsgPFPStepperStrategy::registerClass();
    PFPI::CMsgPFPStepperCalibrate::registerClass();
    PFPI::CMsgPFPStepperMoveToPosition::registerClass();
    PFPI::CMsgPFPStepperMoveToPositionMm::registerClass();
    PFPI::CMsgPFPStepperStateChanged::registerClass();
    // The one PFPI message without Stepper in its name; a search for PFPStepper passes it by.
    PFPI::CMsgPFPControlUnit::registerClass();
    // FFYI
    FFYI::CMsgFFYCalibrate::registerClass();
    // FFYI has this stem on top of the six it shares with FFXI and UFYI. PFPI and TTAI register a
    // StepperStrategy message as well.
    FFYI::CMsgFFYStepperStrategy::registerClass();
    FFYI::CMsgFFYSetMaxTraversingRangeMm::registerClass();
    FFYI::CMsgFFYSetWorkFeedMm::registerClass();
    FFYI::CMsgFFYSetCurrent::registerClass();
    FFYI::CMsgFFYMoveToPositionSteps::registerClass();
    FFYI::CMsgFFYWorkFeedStateChanged::registerClass();
    // UFYI
    UFYI::CMsgUFYSetCurrent::registerClass();
    UFYI::CMsgUFYMoveToPositionSteps::registerClass();
    UFYI::CMsgUFYWorkFeedStateChanged::registerClass();
    UFYI::CMsgUFYCalibrate::registerClass();
    UFYI::CMsgUFYSetWorkFeedMm::registerClass();
    // UFYI ends here: unlike FFXI and FFYI, it has no group in the command stretch.
    UFYI::CMsgUFYSetMaxTraversingRangeMm::registerClass();
    // TTAI
    TTAI::CMsgTTAStepperCalibrate::registerClass();
    TTAI::CMsgTTAStepperMoveToRegulatorPosition::registerClass();
    TTAI::CMsgTTAStepperMoveToPosition::registerClass();
    TTAI::CMsgTTASetNoTension::registerClass();
    // Setting and resetting are a pair of types. With one of the two lines gone, only one
    // direction could still be created by name.
    TTAI::CMsgTTAResetNoTension::registerClass();
    TTAI::CMsgTTASetTension::registerClass();
    TTAI::CMsgTTAStepperStrategy::registerClass();
    // Three move messages differ in the target they name: a regulator position, a position or a
    // tension. Each is its own type, so the kind of target is settled by the class and not by a
    // value in it.
    TTAI::CMsgTTAStepperMoveToTension::registerClass();
    TTAI::CMsgTTAStepperStateChanged::registerClass();

    // Command factory
    // PDOI
    PDOI::CCmdPDOPowerDown::registerClass();
    // SYMI
    SYMI::CCmdSYMGetSubModeStringToId::registerClass();
    // CCVI
    CCVI::CCmdCCVCheckAndAssertConditionSet::registerClass();
    CCVI::CCmdCCVCheckConditionSet::registerClass();
    CCVI::CCmdCCVConditionItemIsFulfilled::registerClass();
    CCVI::CCmdCCVIsConditionItemObserved::registerClass();
    CCVI::CCmdCCVWaitOnUserConfirmation::registerClass();
    CCVI::CCmdCCVLimit::registerClass();
    CCVI::CCmdCCVLimitVariable::registerClass();
    // Differs from CCmdCCVLimitVariable above by the word To only. Both are registered, besides
    // the plain CCmdCCVLimit, so check the exact name when using or moving one of them.
    CCVI::CCmdCCVLimitToVariable::registerClass();
    // CMDI
    CMDI::CCmdAbortSession::registerClass();
    CMDI::CCmdCalculateVariable::registerClass();
    // The permanent form is a class beside CCmdCalculateVariable and does not replace it.
    CMDI::CCmdCalculateVariablePermanent::registerClass();
    CMDI::CCmdCheckVariable::registerClass();
    CMDI::CCmdCompareVariable::registerClass();
    CMDI::CCmdCompareVariableIsInRange::registerClass();
    CMDI::CCmdComposite::registerClass();
    CMDI::CCmdConditional::registerClass();
    CMDI::CCmdCopyFile::registerClass();
    CMDI::CCmdFail::registerClass();
    CMDI::CCmdFromFile::registerClass();
    CMDI::CCmdFunctionDefine::registerClass();
    CMDI::CCmdFunctionExecute::registerClass();
    CMDI::CCmdGetFreeMemSize::registerClass();
    CMDI::CCmdIncrementVariable::registerClass();
    CMDI::CCmdLock::registerClass();
    CMDI::CCmdLogVariables::registerClass();
    CMDI::CCmdMapVariableValues::registerClass();
    CMDI::CCmdMsg::registerClass();
    CMDI::CCmdObserveVariable::registerClass();
    CMDI::CCmdParallel::registerClass();
    CMDI::CCmdReceiveMsg::registerClass();
    // Receiving a message and receiving it into a variable are two commands; the longer name does
    // not cover CCmdReceiveMsg.
    CMDI::CCmdReceiveMsgToVariable::registerClass();
    CMDI::CCmdRepeat::registerClass();
    CMDI::CCmdSendVariable::registerClass();
    CMDI::CCmdSetVariable::registerClass();
    CMDI::CCmdTimeToVariable::registerClass();
    CMDI::CCmdTrace::registerClass();
    CMDI::CCmdTraceVariable::registerClass();
    // One letter apart from CCmdTraceVariable above. They are two classes, and neither line is a
    // duplicate.
    CMDI::CCmdTraceVariables::registerClass();
    CMDI::CCmdTryCatch::registerClass();
    // Not the same class as CCmdMapVariableValues earlier in this group, in spite of the similar
    // words. This one has a header of its own in the include list.
    CMDI::CCmdValueMapping::registerClass();
    CMDI::CCmdWait::registerClass();
    CMDI::CCmdWaitVariable::registerClass();
    CMDI::CCmdXXXYYY::registerClass();
    // FSACmd
    FSACmd::CCmdFSADirectoryMake::registerClass();
    FSACmd::CCmdFSAEEpromBackupRestore::registerClass();
    // Save and Restore are a pair. These two names are spelled EEprom while the fixed-data and
    // format commands have Eeprom, so a case-sensitive search for one spelling misses the others.
    FSACmd::CCmdFSAEEpromBackupSave::registerClass();
    FSACmd::CCmdFSAEepromReadFixedData::registerClass();
    FSACmd::CCmdFSAEepromWriteFixedData::registerClass();
    FSACmd::CCmdFSAFormatEeprom::registerClass();
    FSACmd::CCmdFSAWriteFile::registerClass();
    // UMSI
    UMSI::CCmdUMSMoveToWindow::registerClass();
    // The Start form and the plain CCmdUMSMoveToWindow are separate commands, while the message
    // side has the plain stem and a Fast form but no Start form.
    UMSI::CCmdUMSStartMoveToWindow::registerClass();
    UMSI::CCmdUMSCheckResult::registerClass();
    UMSI::CCmdUMSCheckDriveState::registerClass();
    UMSI::CCmdUMSPositionSetMaxSpeed::registerClass();
    UMSI::CCmdUMSBeforeStart::registerClass();
    UMSI::CCmdUMSDelayStart::registerClass();
    UMSI::CCmdUMSDisableStart::registerClass();
    UMSI::CCmdUMSCheckDriveDisable::registerClass();
    UMSI::CCmdUMSLockDrive::registerClass();
    UMSI::CCmdUMSPositionWindowReached::registerClass();
    UMSI::CCmdUMSWindowStateToVariable::registerClass();
    // The InMode form is registered in addition to CCmdUMSWindowStateToVariable, so both names
    // stay usable.
    UMSI::CCmdUMSWindowStateInModeToVariable::registerClass();
    UMSI::CCmdUMSContextWindowRegister::registerClass();
    // Goes with CCmdUMSContextWindowRegister above; the pair resembles the messages
    // CMsgUMSPositionRegisterWindow and CMsgUMSPositionWindowReached, but with the word order of
    // Register turned round.
    UMSI::CCmdUMSContextWindowReached::registerClass();
    UMSI::CCmdUMSCalibrationGetSpeed::registerClass();
    UMSI::CCmdUMSCalibrationCalculate::registerClass();
    UMSI::CCmdUMSCalibration55rpm::registerClass();
    // IOPI
    IOPI::CCmdIOPAnalogInputToVariable::registerClass();
    IOPI::CCmdIOPAnalogOutputSetValue::registerClass();
    IOPI::CCmdIOPDigitalInputCheckValue::registerClass();
    IOPI::CCmdIOPDigitalInputToVariable::registerClass();
    // The Ex form stands beside CCmdIOPDigitalInputToVariable rather than in place of it; removing
    // either would take a name away from the command factory.
    IOPI::CCmdIOPDigitalInputToVariableEx::registerClass();
    IOPI::CCmdIOPDigitalOutputSetValue::registerClass();
    IOPI::CCmdIOPIicDeviceRead::registerClass();
    IOPI::CCmdIOPIicDeviceWrite::registerClass();
    IOPI::CCmdIOPInputOrOutputPointExists::registerClass();
    IOPI::CCmdIOPStepperExecuteMotion::registerClass();
    IOPI::CCmdIOPStepperMove::registerClass();
    IOPI::CCmdIOPStepperMoveToSensor::registerClass();
    IOPI::CCmdIOPStepperSetMotionStrategy::registerClass();
    IOPI::CCmdIOPInputTiesVariablePermanently::registerClass();
    // Apart from CCmdIOPInputTiesVariablePermanently above, this name differs only in To against
    // Ties, so the two are easily confused.
    IOPI::CCmdIOPInputToVariablePermanently::registerClass();
    IOPI::CCmdIOPMachinePositionToVariable::registerClass();
    IOPI::CCmdIOPRangesToVariables::registerClass();
    IOPI::CCmdIOPVariableToAnalogOutput::registerClass();
    // The two VariableTo commands name the direction opposite to the InputToVariable ones, again
    // with analog and digital as separate classes.
    IOPI::CCmdIOPVariableToDigitalOutput::registerClass();
    IOPI::CCmdIOPStreamDeviceWriter::registerClass();
    IOPI::CCmdIOPTestCommunicationChannel::registerClass();
    IOPI::CCmdIOPTestUART::registerClass();
    IOPI::CCmdIOPUartDeviceSetBaudrate::registerClass();
    IOPI::CCmdIOPUartReadAndAnalyseThreadTension::registerClass();
    IOPI::CCmdIOPUartReadNumericValue::registerClass();
    IOPI::CCmdIOPUartWriteAsciiString::registerClass();
    // EBYI
    EBYI::CCmdEBYLoadDesign::registerClass();
    EBYI::CCmdEBYDetectHoop::registerClass();
    EBYI::CCmdEBYCalibrateModule::registerClass();
    EBYI::CCmdEBYMoveHoopToDefinedPosition::registerClass();
    EBYI::CCmdEBYMoveModuleRelative::registerClass();
    EBYI::CCmdEBYClearHoopStatus::registerClass();
    EBYI::CCmdEBYGetHoopPosition::registerClass();
    // PARI
    PARI::CCmdPARCheckParameter::registerClass();
    PARI::CCmdPARCompareParameter::registerClass();
    PARI::CCmdPARCheckChangeParameter::registerClass();
    PARI::CCmdPARChangeParameter::registerClass();
    // The Confirmed form is a second class, not a setting of CCmdPARChangeParameter. The same
    // split comes back below with CCmdPARVariableToParameter and
    // CCmdPARVariableToParameterConfirmed.
    PARI::CCmdPARChangeParameterConfirmed::registerClass();
    PARI::CCmdPARParameterChanged::registerClass();
    PARI::CCmdPARInRangeVector::registerClass();
    // One class covers push and pop here, whereas NPXI, FFXI, FFYI and TTAI each register a push
    // class and a pop class.
    PARI::CCmdPARPushPopParameter::registerClass();
    PARI::CCmdPARSendParamSet::registerClass();
    PARI::CCmdPARTraceParameter::registerClass();
    PARI::CCmdPARParameterToVariable::registerClass();
    PARI::CCmdPARChangeParameterRequestToVariable::registerClass();
    PARI::CCmdPARCheckParameterToVariable::registerClass();
    PARI::CCmdPARVariableToParameter::registerClass();
    PARI::CCmdPARVariableToParameterConfirmed::registerClass();
    PARI::CCmdPARVariableToParameterChanged::registerClass();
    PARI::CCmdPARTextToParameterChanged::registerClass();
    PARI::CCmdPARVariableToTraceParameter::registerClass();
    // USSI
    USSI::CCmdUSSCheckSet::registerClass();
    USSI::CCmdUSSCheckState::registerClass();
    // MACI
    MACI::CCmdMACChangeSystemMode::registerClass();
    MACI::CCmdMACChangeToPreviousSystemMode::registerClass();
    MACI::CCmdMACUnlockAndChangeToPreviousSystemMode::registerClass();
    MACI::CCmdMACCheckSystemMode::registerClass();
    // The negated check is its own command, so both it and CCmdMACCheckSystemMode must be
    // registered.
    MACI::CCmdMACCheckNotSystemMode::registerClass();
    MACI::CCmdMACCheckSystemModeToVariable::registerClass();
    MACI::CCmdMACCheckSubSystemRegistered::registerClass();
    MACI::CCmdMACLockSystemMode::registerClass();
    MACI::CCmdMACDelayModeChange::registerClass();
    MACI::CCmdMACPrepareModeChange::registerClass();
    MACI::CCmdMACWaitSystemDoCalibrate::registerClass();
    // USCI
    USCI::CCmdUSCGetControl::registerClass();
    USCI::CCmdUSCSetStartRunConditions::registerClass();
    USCI::CCmdUSCStartFading::registerClass();
    USCI::CCmdUSCStopResume::registerClass();
    USCI::CCmdUSCStartKickback::registerClass();
    // MSSI
    MSSI::CCmdMSSTest::registerClass();
    MSSI::CCmdMSSGet::registerClass();
    MSSI::CCmdMSSWait::registerClass();
    MSSI::CCmdMSSResult::registerClass();
    MSSI::CCmdMSSGetStateChangeToVariable::registerClass();
    MSSI::CCmdMSSCalibrationSlider::registerClass();
    // KICI
    KICI::CCmdKICCheckKeyState::registerClass();
    KICI::CCmdKICCheckLEDState::registerClass();
    KICI::CCmdKICLEDStateToVariable::registerClass();
    // PDCI
    PDCI::CCmdPDCClick::registerClass();
    // EMFI
    EMFI::CCmdEMFCheckLoopBack::registerClass();
    // SRCI
    SRCI::CCmdSRCCheckTestResponse::registerClass();

    // NPXI
    NPXI::CCmdNPXMoveToPositionMm::registerClass();
    NPXI::CCmdNPXMoveToVariableMm::registerClass();
    NPXI::CCmdNPXMoveToVariableSteps::registerClass();
    NPXI::CCmdNPXPositionMmToVariable::registerClass();
    NPXI::CCmdNPXPushPositionMm::registerClass();
    // Push and pop belong together: a stored command sequence that names both needs both lines.
    // FFXI, FFYI and TTAI below have such pairs too.
    NPXI::CCmdNPXPopPositionMm::registerClass();
    // FFXI
    FFXI::CCmdFFXSetWorkFeedMm::registerClass();
    FFXI::CCmdFFXPushPositionMm::registerClass();
    FFXI::CCmdFFXPopPositionMm::registerClass();
    // NBCI
    NBCI::CCmdNBCState::registerClass();
    // PFPI
    PFPI::CCmdPFPStepperMoveToPosition::registerClass();
    PFPI::CCmdPFPStepperMoveToPositionMm::registerClass();
    PFPI::CCmdPFPStepperMoveToVariablePosition::registerClass();
    // The four PFPI commands are two choices combined: a given or a variable target, and a
    // position with or without Mm, which makes 2 x 2 = 4 classes. The message side has the two
    // given forms only.
    PFPI::CCmdPFPStepperMoveToVariableMm::registerClass();
    // FFYI
    FFYI::CCmdFFYIsReverseFeed::registerClass();
    FFYI::CCmdFFYPushPosition::registerClass();
    // The FFYI pair has no Mm in its names, while the pairs of NPXI and FFXI do.
    FFYI::CCmdFFYPopPosition::registerClass();
    FFYI::CCmdFFYMoveToVariableMm::registerClass();
    FFYI::CCmdFFYWorkFeedMmToVariable::registerClass();
    // TTAI
    TTAI::CCmdTTAStepperPushPosition::registerClass();
    TTAI::CCmdTTAStepperPopPosition::registerClass();
    TTAI::CCmdTTAStepperMoveToPosition::registerClass();
    TTAI::CCmdTTAStepperMoveToVariable::registerClass();
    // Last class named one by one in this function. Each call that follows stands for a set of
    // classes chosen elsewhere, so this list alone does not tell everything that gets registered.
    TTAI::CCmdTTASetThreadTension::registerClass();
    // VFM
    VFM::registerVFMClasses();

    // Serialisation factory
    // IOPI
    IOPI::registerRampStrategyClasses();
    // UMS
    UMS::registerUMSClasses();
}

}  // namespace MAIN
