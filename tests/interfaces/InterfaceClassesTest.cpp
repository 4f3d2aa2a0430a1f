// Every message and command class of the interface packages by its class name, against one
// table of their pools and attributes: made through its factory (a message from its class
// pool), written as object XML in attribute order, read back, and refused without a mandatory
// attribute.
#include "commands/CommandTesting.h"

#include <memory>
#include <string>
#include <vector>

#include "InterfaceTesting.h"
#include "commands/CMDI/ICmd.h"
#include "commands/CMDI/ICmdFactory.h"
#include "app/ClassRegistrations.h"
#include "framework/MMU/CUntypedMemPool.h"
#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "interfaces/EMFI/MediumInterface.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/LMSI/LengthMeasurementMessages.h"
#include "interfaces/EBYI/DataLinkMessages.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "interfaces/FFXI/FabricFeedXMessages.h"
#include "interfaces/FFYI/FabricFeedYMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "interfaces/USCI/CMsgUSCState.h"
#include "interfaces/NBCI/NeedleBarClutchMessages.h"
#include "interfaces/NPXI/NeedlePositionMessages.h"
#include "interfaces/PFPI/PresserFootMessages.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "interfaces/UFYI/UpperFeedYMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/UMSI/DriveObserverMessages.h"
#include "interfaces/UMSI/WindowLimitMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "interfaces/WFCI/FootControlMessages.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgFactory.h"

using interface_testing::Attribute;

namespace {

// What one message class is expected to look like. The message test walks these rows and compares
// each with the object the factory makes, so a class is covered only once it has a row here. A
// change to a pool size, an attribute name, its type or its position in the class needs the same
// change in the row.
struct MessageRow {
    // Serves as the key for the factory and as the expected result of getClassName(), so both have
    // to agree with it letter for letter. It also labels the failures of the row.
    const char* name;
    // Address of the static getPool of the class. It is called only when the test reaches the row,
    // so building the table touches no pool. The pointer type has to match exactly, which means
    // that a getPool with another return type does not compile here.
    MMU::CUntypedMemPool& (*pool)();
    // Total number of blocks in the pool, whether free or in use. It is compared for equality, so
    // enlarging a pool also means changing its row. Most classes have 8, but
    // CMsgUMSPositionWindowReached has 288 and CMsgPDCPointingStateChanged has 9.
    std::uint32_t blocks;
    // Name, type letter and kind letter of each attribute, in the order in which the class lists
    // them. The order is part of the comparison. An empty list is a claim as well: the class must
    // list no attributes and its XML must hold no elements.
    std::vector<Attribute> attributes;
};

// Transcribed from the message tables of each package: b bool, l signed and u unsigned 32-bit,
// f float, d double, s string; M mandatory, O optional (its default noted where the row is);
// ? N a nested object (the nullable values of the axis states).
const std::vector<MessageRow>& messageRows()
{
    using namespace UMSI;
    using namespace MACI;
    // Built on the first call and kept until the program ends, so callers share one table.
    // Attribute names are copied exactly, as with LenghtMeasurementSystemIsActive, because they
    // are also the element names in the XML. A row can mix kinds: CMsgUMSPositionSetMaxSpeed has
    // WindowName and SpeedRpm as mandatory and UseBrake as optional. All three are expected in the
    // attribute list, but only the first two in the XML of a newly made message.
    static const std::vector<MessageRow> rows = {
        {"CMsgUMSMoveToWindow", &CMsgUMSMoveToWindow::getPool, 8,
         {{"WindowName", 's', 'M'}, {"SoftStop", 'b', 'M'}, {"Direction", 'l', 'M'}, {"Rotations", 'u', 'M'}, {"Speed", 'u', 'M'}}},
        {"CMsgUMSResult", &CMsgUMSResult::getPool, 128,
         {{"Id", 'l', 'M'}, {"State", 'l', 'M'}, {"Left", 'u', 'M'}, {"Reason", 'l', 'M'}}},
        {"CMsgUMSMoveToWindowFast", &CMsgUMSMoveToWindowFast::getPool, 8,
         {{"WindowName", 's', 'M'}, {"SoftStop", 'b', 'M'}, {"Direction", 'l', 'M'}, {"Rotations", 'u', 'M'}, {"Speed", 'u', 'M'},
          {"DecelerationWindowName", 's', 'M'}, {"DecelerationSpeed", 'u', 'M'}}},
        // UseBrake: default true
        {"CMsgUMSPositionSetMaxSpeed", &CMsgUMSPositionSetMaxSpeed::getPool, 32,
         {{"WindowName", 's', 'M'}, {"SpeedRpm", 'u', 'M'}, {"UseBrake", 'b', 'O'}}},
        {"CMsgUMSPositionSetMinWindowTime", &CMsgUMSPositionSetMinWindowTime::getPool, 64,
         {{"WindowName", 's', 'M'}, {"MinTimeUs", 'u', 'M'}, {"UseBrake", 'b', 'O'}}},
        {"CMsgUMSPositionAdjustWindowSize", &CMsgUMSPositionAdjustWindowSize::getPool, 8,
         {{"WindowName", 's', 'M'}, {"Start", 'l', 'M'}, {"Stop", 'l', 'M'}}},
        {"CMsgUMSHammerForbid", &CMsgUMSHammerForbid::getPool, 8, {{"Forbid", 'b', 'M'}}},
        {"CMsgUMSOverCurrentControl", &CMsgUMSOverCurrentControl::getPool, 8, {{"Start", 'b', 'M'}}},
        {"CMsgUMSDriveState", &CMsgUMSDriveState::getPool, 32, {{"State", 'l', 'M'}}},
        {"CMsgUMSPositionWindowReached", &CMsgUMSPositionWindowReached::getPool, 288,
         {{"WindowName", 's', 'M'}, {"InWindow", 'b', 'M'}, {"Direction", 'l', 'M'}, {"WindowTimeUs", 'l', 'M'}}},
        {"CMsgUMSPositionRegisterWindow", &CMsgUMSPositionRegisterWindow::getPool, 120,
         {{"WindowName", 's', 'M'}, {"Add", 'b', 'M'}}},
        {"CMsgUMSImmediatelyBeforeStart", &CMsgUMSImmediatelyBeforeStart::getPool, 8, {}},
        {"CMsgUMSImmediatelyBeforeStartOk", &CMsgUMSImmediatelyBeforeStartOk::getPool, 8, {}},
        {"CMsgUMSImmediatelyBeforeStartFailed", &CMsgUMSImmediatelyBeforeStartFailed::getPool, 8, {}},
        {"CMsgUMSDisableStart", &CMsgUMSDisableStart::getPool, 8, {{"Set", 'b', 'M'}}},
        {"CMsgUMSDisableStartResult", &CMsgUMSDisableStartResult::getPool, 8, {{"State", 'l', 'M'}, {"Id", 'l', 'M'}}},

        {"CMsgMACChangeSystemMode", &CMsgMACChangeSystemMode::getPool, 32, {{"RunMode", 'l', 'M'}, {"SubMode", 'l', 'M'}}},
        {"CMsgMACChangeToPreviousSystemMode", &CMsgMACChangeToPreviousSystemMode::getPool, 32, {}},
        {"CMsgMACLockSystemMode", &CMsgMACLockSystemMode::getPool, 64, {{"Lock", 'b', 'M'}}},
        {"CMsgMACUnlockAndChangeToPreviousSystemMode", &CMsgMACUnlockAndChangeToPreviousSystemMode::getPool, 32, {}},
        {"CMsgMACPrepareModeChange", &CMsgMACPrepareModeChange::getPool, 8, {{"RunMode", 'l', 'M'}, {"SubMode", 'l', 'M'}}},
        {"CMsgMACRequestedSystemModeNotSet", &CMsgMACRequestedSystemModeNotSet::getPool, 8,
         {{"RunMode", 'l', 'M'}, {"SubMode", 'l', 'M'}}},
        {"CMsgMACSystemDoCalibrate", &CMsgMACSystemDoCalibrate::getPool, 8, {{"PostCalibrate", 'b', 'M'}}},
        {"CMsgMACSystemModeChanged", &CMsgMACSystemModeChanged::getPool, 8, {{"RunMode", 'l', 'M'}, {"SubMode", 'l', 'M'}}},

        {"CMsgUSSSet", &USSI::CMsgUSSSet::getPool, 32, {{"Activate", 'b', 'M'}}},
        {"CMsgUSSState", &USSI::CMsgUSSState::getPool, 32, {{"Active", 'b', 'M'}}},

        {"CMsgSWCLoadNewCombination", &SWCI::CMsgSWCLoadNewCombination::getPool, 8, {}},
        {"CMsgSWCSelectPattern", &SWCI::CMsgSWCSelectPattern::getPool, 8, {{"Nr", 'l', 'M'}}},

        {"CMsgAODStartPlayingWaveFile", &AODI::CMsgAODStartPlayingWaveFile::getPool, 8,
         {{"FileName", 's', 'M'}, {"SoundEnum", 'l', 'M'}, {"Repeat", 'u', 'M'}}},
        {"CMsgAODStopPlayingWaveFile", &AODI::CMsgAODStopPlayingWaveFile::getPool, 8, {}},
        {"CMsgAODPlayingWaveFileStateChanged", &AODI::CMsgAODPlayingWaveFileStateChanged::getPool, 8,
         {{"Playing", 'b', 'M'}, {"FileName", 's', 'M'}, {"SecondsTotal", 'u', 'M'}, {"SecondsPlayed", 'u', 'M'}}},

        {"CMsgASLSew", &ASLI::CMsgASLSew::getPool, 8, {{"Command", 'l', 'M'}}},
        {"CMsgASLSewResult", &ASLI::CMsgASLSewResult::getPool, 8, {{"Result", 'l', 'M'}, {"Id", 'l', 'M'}}},
        {"CMsgASLRange", &ASLI::CMsgASLRange::getPool, 8,
         {{"StitchLengthMin", 'u', 'M'}, {"StitchLengthMax", 'u', 'M'}, {"StitchLengthResolution", 'f', 'M'}}},
        {"CMsgASLSetStitchLength", &ASLI::CMsgASLSetStitchLength::getPool, 8, {{"StitchLength", 'u', 'M'}}},
        {"CMsgASLFabricMovedTooFast", &ASLI::CMsgASLFabricMovedTooFast::getPool, 8, {}},

        {"CMsgBCPAppConnected", &BCPI::CMsgBCPAppConnected::getPool, 16, {{"App", 's', 'M'}, {"Connected", 'b', 'M'}}},
        {"CMsgBCPPackage", &BCPI::CMsgBCPPackage::getPool, 16, {}},

        {"CMsgUSCState", &USCI::CMsgUSCState::getPool, 8, {{"Started", 'b', 'M'}, {"SoftStop", 'b', 'M'}}},

        {"CMsgMSSSet", &MSSI::CMsgMSSSet::getPool, 24, {{"State", 'l', 'M'}, {"Value", 'u', 'M'}}},
        {"CMsgMSSResult", &MSSI::CMsgMSSResult::getPool, 8, {{"Id", 'l', 'M'}, {"State", 'l', 'M'}}},
        {"CMsgMSSToggleStopPosition", &MSSI::CMsgMSSToggleStopPosition::getPool, 8, {}},

        {"CMsgKICKeyStateChanged", &KICI::CMsgKICKeyStateChanged::getPool, 16, {{"KeyCode", 'l', 'M'}, {"KeyPressed", 'b', 'M'}}},
        // The sender builds it on the heap; by name it comes from a pool of 8.
        {"CMsgKICActivateLED", &KICI::CMsgKICActivateLED::getPool, 8, {{"LEDID", 'l', 'M'}, {"Activate", 'b', 'M'}}},
        {"CMsgVFMVirtualFunction", &VFMI::CMsgVFMVirtualFunction::getPool, 16, {{"FunctionId", 'l', 'M'}}},

        {"CMsgPDCPointingStateChanged", &PDCI::CMsgPDCPointingStateChanged::getPool, 9,
         {{"Action", 'l', 'M'}, {"Button", 'l', 'M'}, {"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}}},
        {"CMsgPDCSetCalibrationPoint", &PDCI::CMsgPDCSetCalibrationPoint::getPool, 12,
         {{"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}}},
        {"CMsgPDCCalibrationDone", &PDCI::CMsgPDCCalibrationDone::getPool, 12, {}},
        {"CMsgPDCCalibrationResult", &PDCI::CMsgPDCCalibrationResult::getPool, 12, {{"MsgId", 'l', 'M'}, {"Result", 'b', 'M'}}},

        {"CMsgMIEEncoderValueChanged", &MIEI::CMsgMIEEncoderValueChanged::getPool, 16,
         {{"EncoderCode", 'l', 'M'}, {"Delta", 'l', 'M'}, {"TicksPerRotation", 'l', 'M'}}},
        {"CMsgWFCNewFootControlDetected", &WFCI::CMsgWFCNewFootControlDetected::getPool, 8, {{"ID", 's', 'M'}}},
        {"CMsgWFCAcceptNewFootControl", &WFCI::CMsgWFCAcceptNewFootControl::getPool, 8, {{"ID", 's', 'M'}, {"Accept", 'b', 'M'}}},
        {"CMsgWFCNewFootControlPedalPressed", &WFCI::CMsgWFCNewFootControlPedalPressed::getPool, 8, {{"ID", 's', 'M'}}},
        {"CMsgWFCRejectAllFeetControls", &WFCI::CMsgWFCRejectAllFeetControls::getPool, 8, {}},
        {"CMsgLMSActivate", &LMSI::CMsgLMSActivate::getPool, 8, {{"LenghtMeasurementSystemIsActive", 'b', 'M'}}},
        {"CMsgLMSValueChanged", &LMSI::CMsgLMSValueChanged::getPool, 8, {{"Delta", 'l', 'M'}}},
        {"CMsgEMFMediumNotification", &EMFI::CMsgEMFMediumNotification::getPool, 8, {{"Inserted", 'b', 'M'}}},

        {"CMsgSRCTestCommand", &SRCI::CMsgSRCTestCommand::getPool, 8, {{"Command", 'l', 'M'}}},
        {"CMsgSRCTestResponse", &SRCI::CMsgSRCTestResponse::getPool, 8, {{"Response", 'l', 'M'}}},
        {"CMsgSRCTestUserConfirmed", &SRCI::CMsgSRCTestUserConfirmed::getPool, 8, {{"Confirmation", 'l', 'M'}}},
        {"CMsgNPXMoveToPositionSteps", &NPXI::CMsgNPXMoveToPositionSteps::getPool, 8, {{"PositionSteps", 'l', 'M'}, {"Behavior", 'l', 'M'}}},
        // LastMm, NextMm: default 100
        {"CMsgNPXMoveToPositionMm", &NPXI::CMsgNPXMoveToPositionMm::getPool, 32,
         {{"Mm", 'f', 'M'}, {"Behavior", 'l', 'M'}, {"LastMm", 'f', 'O'}, {"NextMm", 'f', 'O'}}},
        {"CMsgNPXSetCurrent", &NPXI::CMsgNPXSetCurrent::getPool, 8, {{"CurrentSetting", 'l', 'M'}}},
        {"CMsgNPXSetMaxTraversingRangeMm", &NPXI::CMsgNPXSetMaxTraversingRangeMm::getPool, 8,
         {{"MaxTraversingRangeMmLowerBound", 'f', 'M'}, {"MaxTraversingRangeMmUpperBound", 'f', 'M'}, {"MaxStroke", 'f', 'M'}}},
        {"CMsgNPXCalibrate", &NPXI::CMsgNPXCalibrate::getPool, 8, {{"Behavior", 'l', 'M'}}},
        {"CMsgNPXStateChanged", &NPXI::CMsgNPXStateChanged::getPool, 8,
         {{"PositionSteps", '?', 'N'}, {"MinSteps", 'l', 'M'}, {"MaxSteps", 'l', 'M'}, {"MinMm", 'f', 'M'}, {"MaxMm", 'f', 'M'},
          {"MappingStepOrg", 'l', 'M'}, {"MappingMmOrg", 'f', 'M'}}},

        {"CMsgFFXMoveToPositionSteps", &FFXI::CMsgFFXMoveToPositionSteps::getPool, 8, {{"PositionSteps", 'l', 'M'}, {"Behavior", 'l', 'M'}}},
        {"CMsgFFXSetWorkFeedMm", &FFXI::CMsgFFXSetWorkFeedMm::getPool, 8, {{"FeedMm", 'f', 'M'}}},
        {"CMsgFFXSetCurrent", &FFXI::CMsgFFXSetCurrent::getPool, 8, {{"CurrentSetting", 'l', 'M'}}},
        {"CMsgFFXSetMaxTraversingRangeMm", &FFXI::CMsgFFXSetMaxTraversingRangeMm::getPool, 8,
         {{"MaxTraversingRangeMmLowerBound", 'f', 'M'}, {"MaxTraversingRangeMmUpperBound", 'f', 'M'}, {"MaxStroke", 'f', 'M'}}},
        {"CMsgFFXCalibrate", &FFXI::CMsgFFXCalibrate::getPool, 8, {{"Behavior", 'l', 'M'}}},
        {"CMsgFFXWorkFeedStateChanged", &FFXI::CMsgFFXWorkFeedStateChanged::getPool, 8,
         {{"WorkFeedSteps", '?', 'N'}, {"WorkFeedMinSteps", 'l', 'M'}, {"WorkFeedMaxSteps", 'l', 'M'}, {"WorkFeedMinMm", 'f', 'M'},
          {"WorkFeedMaxMm", 'f', 'M'}, {"WorkFeedMappingStepOrg", 'l', 'M'}, {"WorkFeedMappingMmOrg", 'f', 'M'}}},

        {"CMsgNBCEnableDeclutch", &NBCI::CMsgNBCEnableDeclutch::getPool, 8, {{"NBCDeclutchIsEnabled", 'b', 'M'}}},
        {"CMsgNBCSetBastingMagnet", &NBCI::CMsgNBCSetBastingMagnet::getPool, 16, {{"BastingMagnetOn", 'l', 'M'}}},
        {"CMsgNBCSetNeedleBarClutch", &NBCI::CMsgNBCSetNeedleBarClutch::getPool, 8, {{"Command", 'l', 'M'}}},
        {"CMsgNBCStateChanged", &NBCI::CMsgNBCStateChanged::getPool, 8, {{"NeedleBarClutchStateClutched", 'b', 'M'}}},
        {"CMsgNBCSkipStitch", &NBCI::CMsgNBCSkipStitch::getPool, 8, {{"Actual", 'b', 'M'}, {"Next", 'b', 'M'}, {"Last", 'b', 'M'}}},

        {"CMsgPFPStepperStrategy", &PFPI::CMsgPFPStepperStrategy::getPool, 8, {{"Strategy", 's', 'M'}}},
        // Immediate: default false
        {"CMsgPFPStepperCalibrate", &PFPI::CMsgPFPStepperCalibrate::getPool, 8, {{"Immediate", 'b', 'O'}}},
        {"CMsgPFPStepperMoveToPosition", &PFPI::CMsgPFPStepperMoveToPosition::getPool, 8, {{"PositionSteps", 'l', 'M'}}},
        {"CMsgPFPStepperMoveToPositionMm", &PFPI::CMsgPFPStepperMoveToPositionMm::getPool, 8, {{"PositionMm", 'd', 'M'}}},
        {"CMsgPFPStepperStateChanged", &PFPI::CMsgPFPStepperStateChanged::getPool, 8,
         {{"PositionSteps", '?', 'N'}, {"NextPositionSteps", '?', 'N'}, {"MinSteps", 'l', 'M'}, {"MaxSteps", 'l', 'M'}}},
        {"CMsgPFPControlUnit", &PFPI::CMsgPFPControlUnit::getPool, 8, {{"Active", 'b', 'M'}}},

        {"CMsgFFYCalibrate", &FFYI::CMsgFFYCalibrate::getPool, 8, {{"Behavior", 'l', 'M'}}},
        {"CMsgFFYStepperStrategy", &FFYI::CMsgFFYStepperStrategy::getPool, 8, {{"Strategy", 's', 'M'}}},
        {"CMsgFFYSetMaxTraversingRangeMm", &FFYI::CMsgFFYSetMaxTraversingRangeMm::getPool, 8,
         {{"MaxTraversingRangeMmLowerBound", 'f', 'M'}, {"MaxTraversingRangeMmUpperBound", 'f', 'M'}, {"MaxStroke", 'f', 'M'}}},
        {"CMsgFFYSetWorkFeedMm", &FFYI::CMsgFFYSetWorkFeedMm::getPool, 8, {{"FeedMm", 'f', 'M'}}},
        {"CMsgFFYSetCurrent", &FFYI::CMsgFFYSetCurrent::getPool, 8, {{"CurrentSetting", 'l', 'M'}}},
        {"CMsgFFYMoveToPositionSteps", &FFYI::CMsgFFYMoveToPositionSteps::getPool, 8, {{"PositionSteps", 'l', 'M'}, {"Behavior", 'l', 'M'}}},
        {"CMsgFFYWorkFeedStateChanged", &FFYI::CMsgFFYWorkFeedStateChanged::getPool, 8,
         {{"WorkFeedSteps", '?', 'N'}, {"WorkFeedMm", '?', 'N'}, {"WorkFeedMinSteps", 'l', 'M'}, {"WorkFeedMaxSteps", 'l', 'M'},
          {"WorkFeedMinMm", 'f', 'M'}, {"WorkFeedMaxMm", 'f', 'M'}, {"WorkFeedMappingStepOrg", 'l', 'M'}, {"WorkFeedMappingMmOrg", 'f', 'M'}}},

        {"CMsgUFYSetCurrent", &UFYI::CMsgUFYSetCurrent::getPool, 8, {{"CurrentSetting", 'l', 'M'}}},
        {"CMsgUFYMoveToPositionSteps", &UFYI::CMsgUFYMoveToPositionSteps::getPool, 8, {{"PositionSteps", 'l', 'M'}, {"Behavior", 'l', 'M'}}},
        {"CMsgUFYWorkFeedStateChanged", &UFYI::CMsgUFYWorkFeedStateChanged::getPool, 8,
         {{"WorkFeedSteps", '?', 'N'}, {"WorkFeedMm", '?', 'N'}, {"WorkFeedMinSteps", 'l', 'M'}, {"WorkFeedMaxSteps", 'l', 'M'},
          {"WorkFeedMinMm", 'f', 'M'}, {"WorkFeedMaxMm", 'f', 'M'}, {"WorkFeedMappingStepOrg", 'l', 'M'}, {"WorkFeedMappingMmOrg", 'f', 'M'}}},
        {"CMsgUFYCalibrate", &UFYI::CMsgUFYCalibrate::getPool, 8, {{"Behavior", 'l', 'M'}}},
        {"CMsgUFYSetWorkFeedMm", &UFYI::CMsgUFYSetWorkFeedMm::getPool, 32, {{"FeedMm", 'f', 'M'}}},
        {"CMsgUFYSetMaxTraversingRangeMm", &UFYI::CMsgUFYSetMaxTraversingRangeMm::getPool, 8,
         {{"MaxTraversingRangeMmLowerBound", 'f', 'M'}, {"MaxTraversingRangeMmUpperBound", 'f', 'M'}, {"MaxStroke", 'f', 'M'},
          {"CurrentMaxTraversingRangeMmLowerBound", 'f', 'M'}, {"CurrentMaxTraversingRangeMmUpperBound", 'f', 'M'}}},

        {"CMsgTTAStepperCalibrate", &TTAI::CMsgTTAStepperCalibrate::getPool, 8, {}},
        {"CMsgTTAStepperMoveToRegulatorPosition", &TTAI::CMsgTTAStepperMoveToRegulatorPosition::getPool, 8, {}},
        {"CMsgTTAStepperMoveToPosition", &TTAI::CMsgTTAStepperMoveToPosition::getPool, 8, {{"PositionSteps", 'l', 'M'}}},
        {"CMsgTTASetNoTension", &TTAI::CMsgTTASetNoTension::getPool, 8, {}},
        {"CMsgTTAResetNoTension", &TTAI::CMsgTTAResetNoTension::getPool, 8, {}},
        {"CMsgTTASetTension", &TTAI::CMsgTTASetTension::getPool, 8, {{"ThreadTension", 'l', 'M'}}},
        {"CMsgTTAStepperStrategy", &TTAI::CMsgTTAStepperStrategy::getPool, 8, {{"Strategy", 's', 'M'}}},
        {"CMsgTTAStepperMoveToTension", &TTAI::CMsgTTAStepperMoveToTension::getPool, 8, {{"ThreadTension", 'd', 'M'}}},
        {"CMsgTTAStepperStateChanged", &TTAI::CMsgTTAStepperStateChanged::getPool, 64,
         {{"PositionSteps", '?', 'N'}, {"MinSteps", 'l', 'M'}, {"MaxSteps", 'l', 'M'}, {"TensionState", 'l', 'M'}}},
        // CMsgEBYStitchData: StitchModelTest (read from a stream it makes a model of its own).
        {"CMsgEBYRunningIsAllowed", &EBYI::CMsgEBYRunningIsAllowed::getPool, 8, {{"IsAllowed", 'b', 'M'}}},
        {"CMsgEBYMoveHoopToPosition", &EBYI::CMsgEBYMoveHoopToPosition::getPool, 8, {{"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}}},
        {"CMsgEBYMoveHoopToPositionAndSetStitchIndex", &EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::getPool, 8,
         {{"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}, {"StitchIndex", 'u', 'M'}}},
        {"CMsgEBYMoveToDefinedPosition", &EBYI::CMsgEBYMoveToDefinedPosition::getPool, 8, {{"PositionId", 'l', 'M'}}},
        {"CMsgEBYDetectHoop", &EBYI::CMsgEBYDetectHoop::getPool, 8, {}},
        {"CMsgEBYCalibrateModule", &EBYI::CMsgEBYCalibrateModule::getPool, 8, {}},
        {"CMsgEBYHoopStatus", &EBYI::CMsgEBYHoopStatus::getPool, 100,
         {{"HoopType", 'l', 'M'}, {"MovingStatus", 'l', 'M'}, {"PosInHoopX", 'l', 'M'}, {"PosInHoopY", 'l', 'M'},
          {"XSensorIsOk", 'b', 'M'}, {"YSensorIsOk", 'b', 'M'}}},
        {"CMsgEBYStitchingStarted", &EBYI::CMsgEBYStitchingStarted::getPool, 8, {}},
        {"CMsgEBYStitchingStatus", &EBYI::CMsgEBYStitchingStatus::getPool, 100,
         {{"StitchIndex", 'u', 'M'}, {"LayerIndex", 'u', 'M'}, {"LayerTime", 'l', 'M'}, {"TotalTime", 'l', 'M'}}},
        {"CMsgEBYStitchingStopped", &EBYI::CMsgEBYStitchingStopped::getPool, 8, {{"StopReason", 'l', 'M'}}},
        {"CMsgEBYHoopPosition", &EBYI::CMsgEBYHoopPosition::getPool, 8, {{"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}}},
        {"CMsgEBYModuleSensorsActiveState", &EBYI::CMsgEBYModuleSensorsActiveState::getPool, 32,
         {{"XAxisSensorIsActive", 'b', 'M'}, {"YAxisSensorIsActive", 'b', 'M'}}},
        {"CMsgEBYErrorCode", &EBYI::CMsgEBYErrorCode::getPool, 32, {{"ErrorCode", 'l', 'M'}}},
        {"CMsgEBYWriteStitchIndexToEeprom", &EBYI::CMsgEBYWriteStitchIndexToEeprom::getPool, 8, {}},
        {"CMsgEBYIncreaseThreadTensionOnEbyStart", &EBYI::CMsgEBYIncreaseThreadTensionOnEbyStart::getPool, 8, {}},
        {"CMsgEBYTriggerThreadTensionStrategy", &EBYI::CMsgEBYTriggerThreadTensionStrategy::getPool, 8, {}},
        {"CMsgEBYTraceBufferElement", &EBYI::CMsgEBYTraceBufferElement::getPool, 8, {}},
        {"CMsgEBYSendData", &EBYI::CMsgEBYSendData::getPool, 8, {{"DataToSend", 's', 'M'}, {"ResponseSize", 'l', 'M'}}},
        {"CMsgEBYReceiveData", &EBYI::CMsgEBYReceiveData::getPool, 8, {{"DataReceived", 's', 'M'}}},
        {"CMsgEBYSetUartDeviceBaudrate", &EBYI::CMsgEBYSetUartDeviceBaudrate::getPool, 8,
         {{"UartDeviceName", 's', 'M'}, {"Baudrate", 'l', 'M'}}},
    };
    // Returned by reference, so the loop in the test walks the static table itself without copying
    // the rows and their attribute lists.
    return rows;
}

// What one command class is expected to look like. Unlike MessageRow it names no pool, because the
// command test checks only the class name, the attributes and the way through XML and back.
struct CommandRow {
    // Key for the command factory and expected class name at once, as in MessageRow.
    const char* name;
    // Same letters and same strict order as in the message rows. In the rows with nested commands,
    // that entry comes last.
    std::vector<Attribute> attributes;
};

// The letters cannot be taken over from the message of a similar name. RunMode is a string in
// CCmdMACChangeSystemMode but a signed number in CMsgMACChangeSystemMode, and UseBrake is
// mandatory in CCmdUMSPositionSetMaxSpeed but optional in CMsgUMSPositionSetMaxSpeed. Names differ
// in small ways too: CCmdTTASetThreadTension has TimeOut where other rows have TimeoutMs. Unlike
// the message table, this one is built during static initialization, which works because it
// consists of literals only and calls nothing in the interface packages.
const std::vector<CommandRow> commandRows = {
    {"CCmdUMSMoveToWindow",
     {{"WindowName", 's', 'M'}, {"SoftStop", 'b', 'M'}, {"Direction", 'l', 'M'}, {"Rotations", 'u', 'M'}, {"Speed", 'u', 'M'},
      {"TimeoutMs", 'l', 'M'}}},
    {"CCmdUMSStartMoveToWindow",
     {{"WindowName", 's', 'M'}, {"SoftStop", 'b', 'M'}, {"Direction", 'l', 'M'}, {"Rotations", 'u', 'M'}, {"Speed", 'u', 'M'},
      {"TimeoutMs", 'l', 'M'}}},
    {"CCmdUMSCheckResult", {{"Result", 'l', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdUMSCheckDriveState", {{"TimeoutMs", 'l', 'M'}, {"State", 'l', 'M'}}},
    {"CCmdUMSPositionSetMaxSpeed", {{"WindowName", 's', 'M'}, {"MaxSpeed", 's', 'M'}, {"UseBrake", 'b', 'M'}, {"Permanent", 'b', 'M'}}},
    // The nested command may be absent.
    {"CCmdUMSBeforeStart", {{"TimeoutMs", 'l', 'M'}, {"CommandBeforeStart", '?', 'N'}}},
    {"CCmdUMSDelayStart", {{"TimeoutMs", 'l', 'M'}, {"Commands", '?', 'N'}}},
    {"CCmdUMSDisableStart", {{"Disable", 'b', 'M'}}},
    {"CCmdUMSCheckDriveDisable", {{"TimeoutMs", 'l', 'M'}, {"Set", 'b', 'M'}}},
    {"CCmdUMSLockDrive", {{"TimeoutMs", 'l', 'M'}, {"NestedCommands", '?', 'N'}}},
    {"CCmdUMSPositionWindowReached", {{"WindowName", 's', 'M'}, {"InWindow", 'b', 'M'}, {"Direction", 'l', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdUMSWindowStateToVariable", {{"WindowName", 's', 'M'}, {"Variable", 's', 'M'}, {"UpdatePermanently", 'b', 'M'}}},
    {"CCmdUMSWindowStateInModeToVariable",
     {{"WindowName", 's', 'M'}, {"Variable", 's', 'M'}, {"RunMode", 's', 'M'}, {"SubMode", 's', 'M'}}},
    {"CCmdUMSContextWindowRegister", {{"WindowName", 's', 'M'}, {"Register", 'b', 'M'}}},
    {"CCmdUMSContextWindowReached", {{"InWindow", 'b', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdUMSCalibrationGetSpeed", {{"Name", 's', 'M'}, {"RefSpeed", 'l', 'M'}}},
    {"CCmdUMSCalibrationCalculate", {{"Name1", 's', 'M'}, {"Name2", 's', 'M'}}},
    {"CCmdUMSCalibration55rpm", {{"Increment", 'l', 'M'}}},
    {"CCmdUSSCheckState", {{"TimeoutMs", 'l', 'M'}, {"Active", 'b', 'M'}}},
    {"CCmdUSSCheckSet", {{"TimeoutMs", 'l', 'M'}, {"Activate", 'b', 'M'}}},

    {"CCmdMACChangeSystemMode", {{"RunMode", 's', 'M'}, {"SubMode", 's', 'M'}}},
    {"CCmdMACChangeToPreviousSystemMode", {}},
    {"CCmdMACUnlockAndChangeToPreviousSystemMode", {}},
    {"CCmdMACCheckSystemMode", {{"TimeoutMs", 'l', 'M'}, {"RunMode", 's', 'M'}, {"SubMode", 's', 'M'}}},
    {"CCmdMACCheckNotSystemMode", {{"TimeoutMs", 'l', 'M'}, {"RunMode", 's', 'M'}, {"SubMode", 's', 'M'}}},
    {"CCmdMACCheckSystemModeToVariable",
     {{"RunMode", 's', 'M'}, {"SubMode", 's', 'M'}, {"Variable", 's', 'M'}, {"Permanent", 'b', 'M'}}},
    {"CCmdMACCheckSubSystemRegistered", {{"Name", 's', 'M'}}},
    // BackToPreviousMode and RefuseOnFail: default false
    {"CCmdMACLockSystemMode", {{"BackToPreviousMode", 'b', 'O'}, {"NestedCommands", '?', 'N'}}},
    {"CCmdMACDelayModeChange", {{"TimeoutMs", 'l', 'M'}, {"RefuseOnFail", 'b', 'O'}, {"NestedCommands", '?', 'N'}}},
    {"CCmdMACPrepareModeChange",
     {{"TimeoutMs", 'l', 'M'}, {"RunMode", 's', 'M'}, {"SubMode", 's', 'M'}, {"NotSystemMode", 'b', 'M'}, {"NestedCommands", '?', 'N'}}},
    {"CCmdMACWaitSystemDoCalibrate", {{"PostCalibrate", 'b', 'M'}}},

    {"CCmdUSCGetControl", {{"ControlType", 'l', 'M'}}},
    {"CCmdUSCSetStartRunConditions", {{"StartCondition", 's', 'M'}, {"RunCondition", 's', 'M'}}},
    {"CCmdUSCStartFading", {{"TimeoutMs", 'l', 'M'}}},
    {"CCmdUSCStopResume", {{"SoftStop", 'l', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdUSCStartKickback", {}},

    {"CCmdMSSTest",
     {{"State", 'l', 'M'}, {"Result", 'l', 'M'}, {"TimeoutMs", 'l', 'M'}, {"WaitMs", 'l', 'M'}, {"WaitState", 'b', 'M'}}},
    {"CCmdMSSGet", {{"State", 'l', 'M'}, {"Value", 'l', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdMSSWait", {{"State", 'l', 'M'}, {"Value", 'l', 'M'}, {"InRange", 'b', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdMSSResult", {{"State", 'l', 'M'}}},
    {"CCmdMSSGetStateChangeToVariable", {{"State", 's', 'M'}, {"Id", 's', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdMSSCalibrationSlider", {{"Upper", 'b', 'M'}}},

    {"CCmdKICCheckKeyState", {{"TimeoutMs", 'l', 'M'}, {"KeyCode", 'l', 'M'}, {"KeyPressed", 'b', 'M'}}},
    {"CCmdKICCheckLEDState", {{"TimeoutMs", 'l', 'M'}, {"LEDID", 'l', 'M'}, {"Activated", 'b', 'M'}}},
    {"CCmdKICLEDStateToVariable", {{"LEDID", 'l', 'M'}, {"Variable", 's', 'M'}, {"UpdatePermanently", 'b', 'M'}}},
    {"CCmdPDCClick", {{"Button", 'l', 'M'}, {"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}}},
    {"CCmdEMFCheckLoopBack", {}},
    {"CCmdSRCCheckTestResponse", {{"TimeoutMs", 'l', 'M'}, {"Response", 'l', 'M'}}},
    {"CCmdNPXMoveToPositionMm", {{"Mm", 'f', 'M'}, {"Behavior", 'l', 'M'}}},
    {"CCmdNPXMoveToVariableMm", {{"Variable", 's', 'M'}, {"Behavior", 'l', 'M'}}},
    {"CCmdNPXMoveToVariableSteps", {{"Variable", 's', 'M'}, {"Behavior", 'l', 'M'}}},
    {"CCmdNPXPositionMmToVariable", {{"Variable", 's', 'M'}}},
    {"CCmdNPXPushPositionMm", {}},
    {"CCmdNPXPopPositionMm", {{"Behavior", 'l', 'M'}}},
    {"CCmdFFXSetWorkFeedMm", {{"Mm", 'f', 'M'}}},
    {"CCmdFFXPushPositionMm", {}},
    {"CCmdFFXPopPositionMm", {}},
    {"CCmdNBCState", {{"Clutched", 'b', 'M'}, {"TimeoutMs", 'l', 'M'}}},
    {"CCmdPFPStepperMoveToPosition", {{"PositionSteps", 'l', 'M'}}},
    {"CCmdPFPStepperMoveToPositionMm", {{"PositionMm", 'd', 'M'}}},
    {"CCmdPFPStepperMoveToVariablePosition", {{"Position", 's', 'M'}}},
    {"CCmdPFPStepperMoveToVariableMm", {{"PositionMm", 's', 'M'}}},
    {"CCmdFFYIsReverseFeed", {}},
    {"CCmdFFYPushPosition", {}},
    {"CCmdFFYPopPosition", {{"Behavior", 'l', 'M'}}},
    {"CCmdFFYMoveToVariableMm", {{"PositionMm", 's', 'M'}}},
    {"CCmdFFYWorkFeedMmToVariable", {{"WorkFeedMm", 's', 'M'}}},
    {"CCmdTTAStepperPushPosition", {}},
    {"CCmdTTAStepperPopPosition", {}},
    {"CCmdTTAStepperMoveToPosition", {{"PositionSteps", 'l', 'M'}}},
    {"CCmdTTAStepperMoveToVariable", {{"PositionSteps", 's', 'M'}}},
    {"CCmdTTASetThreadTension", {{"ThreadTension", 'l', 'M'}, {"TimeOut", 'l', 'M'}}},
    {"CCmdEBYLoadDesign", {{"Path", 's', 'M'}}},
    {"CCmdEBYDetectHoop", {}},
    {"CCmdEBYCalibrateModule", {}},
    // MoveTimeoutMs: default 0
    {"CCmdEBYMoveHoopToDefinedPosition", {{"PositionId", 'l', 'M'}, {"MoveTimeoutMs", 'l', 'O'}}},
    {"CCmdEBYMoveModuleRelative", {{"OffsetX", 'l', 'M'}, {"OffsetY", 'l', 'M'}}},
    {"CCmdEBYClearHoopStatus", {{"PositionX", 'l', 'M'}, {"PositionY", 'l', 'M'}}},
    {"CCmdEBYGetHoopPosition", {{"CmdId", 'l', 'M'}, {"PositionX", 's', 'M'}, {"PositionY", 's', 'M'}}},
};

// Frees a message that nobody holds.
struct Release {
    // Deleting through the interface gives the block back to the pool of the class, which the
    // message test confirms by the free count after reset(). unique_ptr skips this call for a null
    // pointer, so a factory that makes nothing ends in the null check of the test and not here.
    void operator()(MSGI::IMessage* message) const { delete message; }
};
using Owned = std::unique_ptr<MSGI::IMessage, Release>;

// Picks the attribute names in table order. Without the optional ones the list is what a newly
// made object writes, since an optional attribute at its default gets no element. Nested objects
// (kind N) stay in the list, because their element is expected even when the object was just made.
std::vector<std::string> namesOf(const std::vector<Attribute>& attributes, bool withOptional)
{
    std::vector<std::string> names;
    for (const Attribute& a : attributes) {
        // Only the kind letter decides, not the type. For CMsgNPXMoveToPositionMm without optional
        // attributes the result is Mm and Behavior, while LastMm and NextMm drop out. For
        // CMsgPFPStepperCalibrate, whose one attribute is optional, the list is empty.
        if (withOptional || a.kind != 'O') names.push_back(a.name);
    }
    return names;
}

// The object's XML text reads back into a new object as the same text; it fails without any
// one of its mandatory attributes and reads without an optional one.
template <class Make>
void expectReadsBack(SERI::IComplexType& object, const std::vector<Attribute>& attributes, Make make)
{
    // Taken once and used as the reference for all the steps below. The callers pass an object
    // straight from the factory, so its optional attributes still have their defaults and the text
    // holds only mandatory and nested elements.
    const std::string xml = interface_testing::objectXml(object);
    // Compares the sequence, not just the set of names, so two elements that swap places fail
    // here. The whole text is printed with the failure because the names alone rarely show what
    // went wrong.
    EXPECT_EQ(interface_testing::elementNames(xml), namesOf(attributes, false)) << xml;
    // A second object from the same factory, so the text is read into an instance that did not
    // write it. For a message this takes another block of the same pool. At most three are in use
    // at once: the caller's message, this copy and the short-lived object in the loop below, which
    // fits the smallest pools of 8.
    auto copy = make();
    // The checks below make sense only for a copy that was read successfully. A failed ASSERT
    // leaves this function but not the calling test, which goes on with its next statement. That
    // form of return is also why the function has to be void.
    ASSERT_TRUE(interface_testing::readXml(xml, *copy)) << xml;
    // Compares the written texts instead of the members, which lets one function serve every class
    // without knowing its getters. A value that is changed or dropped on the way in or out shows
    // up as a different text.
    EXPECT_EQ(interface_testing::objectXml(*copy), xml);
    for (const Attribute& a : attributes) {
        // Removes one element and keeps the others, so a refusal can be put down to that attribute
        // alone. CMsgUMSResult, for example, is tried four times: without Id, without State,
        // without Left and without Reason.
        const std::string without = interface_testing::withoutElement(xml, a.name);
        // Optional attributes have no element in this text that could be removed, and a nested
        // object may be absent, so neither kind is expected to cause a refusal.
        if (a.kind == 'M') {
            // Makes sure that something was really removed. If the name were not found, the text
            // would be unchanged and would read well, and the next check would then blame the
            // reader for a wrong name in the table.
            ASSERT_NE(without, xml) << a.name;
            // Every attempt reads into an object of its own, so whatever a refused read has
            // already filled in cannot affect the next attempt. The object is gone at the end of
            // the statement, which for a message frees its block again.
            EXPECT_FALSE(interface_testing::readXml(without, *make())) << "without " << a.name;
        }
    }
}

// With the thread manager: commands that hold nested commands are callbacks with a notifier.
class InterfaceClassesTest : public command_testing::CommandTest {};

}  // namespace

// Takes each row through the life of one message: pool size, creation by name, block taken,
// attribute list, XML there and back, block returned. The free counts are compared with the count
// at the start of the row and not with the pool size, so blocks that are in use elsewhere do not
// disturb the test as long as their number stays the same meanwhile.
TEST_F(InterfaceClassesTest, EveryMessageClassIsMadeByNameFromItsPoolAndReadsBackItsAttributesInOrder)
{
    for (const MessageRow& row : messageRows()) {
        // Adds the class name to every failure in this pass of the loop, including those raised
        // inside expectReadsBack, which does not know the class it is working on.
        SCOPED_TRACE(row.name);
        MMU::CUntypedMemPool& pool = row.pool();
        // Looks at the size of the whole pool, so it does not depend on how many blocks are free
        // at the moment.
        EXPECT_EQ(pool.getStatistics().count, row.blocks);
        // Has to be read before the factory call, since both later counts refer to it. With 8 free
        // blocks the expected course is 8, then 7 while the message exists, then 8 again.
        const std::uint32_t freeBefore = pool.getFreeCount();
        // The raw pointer goes straight into an owner, so the block returns to the pool even if
        // one of the ASSERT checks leaves the test early.
        Owned message(MSGI::IMsgFactory::getInstance().create(row.name));
        // The lines below dereference the message, so a name unknown to the factory ends the test
        // here. The rows after it are then not checked in that run.
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message->getClassName(), row.name);
        // This asks the message itself whether it is pooled. The count in the next check adds
        // which pool was used: a message that came from the pool of another class would pass this
        // line and fail there.
        EXPECT_TRUE(message->isPooled());
        EXPECT_EQ(pool.getFreeCount(), freeBefore - 1);
        // Compared with the whole row, including the optional attributes that the XML of a new
        // message leaves out. A change of type or kind is therefore noticed here even if the
        // written text stays the same.
        EXPECT_EQ(interface_testing::attributesOf(*message), row.attributes);
        // The function passed in makes further messages of the same class, each in an owner of its
        // own. All of them are released by the time the call returns, which the count below relies
        // on.
        expectReadsBack(*message, row.attributes, [&] { return Owned(MSGI::IMsgFactory::getInstance().create(row.name)); });
        // The message has to be gone before the count is read. If the pool then has fewer free
        // blocks than at the start, one of the messages made for this row was not given back.
        message.reset();
        EXPECT_EQ(pool.getFreeCount(), freeBefore);
    }
}

// The counterpart of the message test for commands, without the pool checks. The order is the
// same: the object has to exist before its name, its attributes and its XML can be compared.
TEST_F(InterfaceClassesTest, EveryCommandClassIsMadeByNameAndReadsBackItsAttributesInOrder)
{
    for (const CommandRow& row : commandRows) {
        SCOPED_TRACE(row.name);
        // Used for the first command and again by expectReadsBack for every further one, so all of
        // them come from the same factory call. The owner is a plain unique_ptr, which deletes the
        // command through ICmd.
        const auto make = [&] { return std::unique_ptr<CMDI::ICmd>(CMDI::ICmdFactory::getInstance().createCommand(row.name)); };
        std::unique_ptr<CMDI::ICmd> command = make();
        // Stops the test at a name the factory does not know, because the next lines use the
        // command.
        ASSERT_NE(command, nullptr);
        EXPECT_STREQ(command->getClassName(), row.name);
        // Expects optional attributes too. For CCmdEBYMoveHoopToDefinedPosition the list is
        // PositionId and MoveTimeoutMs, whereas the XML checked in the next call holds PositionId
        // alone.
        EXPECT_EQ(interface_testing::attributesOf(*command), row.attributes);
        expectReadsBack(*command, row.attributes, make);
    }
}

// Covers what the table test cannot show, because objects from the factory have their optional
// attributes at the default. Here the value is set by hand: true is left out of the text and comes
// back from the default, and false is written and has to survive the reading.
TEST_F(InterfaceClassesTest, AnOptionalUseBrakeReadsAsTrueWhenMissingAndIsLeftOutWhenTrue)
{
    // The constructor takes the time before the window name, while the XML has the name first. The
    // flag is passed explicitly to show that the value decides what is written, and not whether
    // the caller gave it.
    UMSI::CMsgUMSPositionSetMinWindowTime braking(5000, "USC_NeedleStopTop", true);
    const std::string without = interface_testing::objectXml(braking);
    EXPECT_EQ(interface_testing::elementNames(without), (std::vector<std::string>{"WindowName", "MinTimeUs"}));
    // Starts from a default object, so the time and the name checked below can only come from the
    // text. The text has no UseBrake, so true has to come from the default.
    UMSI::CMsgUMSPositionSetMinWindowTime read;
    ASSERT_TRUE(interface_testing::readXml(without, read));
    EXPECT_TRUE(read.getUseBrake());
    EXPECT_EQ(read.getMinTimeUs(), 5000u);
    EXPECT_EQ(read.getWindowName(), "USC_NeedleStopTop");
    // Writing the object that was read gives the same text again. The default that was filled in
    // does not turn into an explicit element.
    EXPECT_EQ(interface_testing::objectXml(read), without);

    // The opposite case, on the other message with an optional UseBrake, so both classes are used.
    // Since false differs from the default, the element is written, in third place after the two
    // mandatory ones.
    UMSI::CMsgUMSPositionSetMaxSpeed noBrake(350, "USC_NeedleStopTop", false);
    const std::string written = interface_testing::objectXml(noBrake);
    EXPECT_EQ(interface_testing::elementNames(written), (std::vector<std::string>{"WindowName", "SpeedRpm", "UseBrake"}));
    UMSI::CMsgUMSPositionSetMaxSpeed copy;
    ASSERT_TRUE(interface_testing::readXml(written, copy));
    // The default is true, so false proves that the element was read. A reader that ignored it
    // would leave true here.
    EXPECT_FALSE(copy.getUseBrake());
    EXPECT_EQ(copy.getSpeedRpm(), 350u);
}

// Checks the argument order of two constructors against their getters. Their order is not that of
// the attribute table, so the rows above are no guide for a call.
TEST_F(InterfaceClassesTest, SendersTakeTheirArgumentsInTheirOwnOrder)
{
    // The third argument is left out, and the brake is then on. That is the same default as for a
    // text without UseBrake, so both ways of leaving the value out give an equal message.
    const UMSI::CMsgUMSPositionSetMinWindowTime minTime(2500, "CCV_NeedleTop");
    EXPECT_EQ(minTime.getMinTimeUs(), 2500u);
    EXPECT_EQ(minTime.getWindowName(), "CCV_NeedleTop");
    EXPECT_TRUE(minTime.getUseBrake());
    // The confirmation token comes first and may be null, in which case the getter returns a null
    // one as well. It is not an attribute: the row of this class lists PostCalibrate only, so the
    // token plays no part in the XML.
    const MACI::CMsgMACSystemDoCalibrate calibrate(SYMI::CConfirmationTokenPtr(), true);
    EXPECT_TRUE(calibrate.getPostCalibrate());
    EXPECT_TRUE(calibrate.getToken().isNull());
}
