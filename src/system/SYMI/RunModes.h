// The run modes and sub modes of the machine: the two enumerations, their fixed name
// tables and the lookups between names and numbers. Both are used as plain 32-bit
// numbers everywhere (events, manager fields, parameters); each table ends in an end
// mark that names no mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The run-mode table: number and name of every run mode.
#define QEL_SYMI_RUN_MODES(X) \
    X(0, Sewing) X(1, Embroidery) \
    X(2, Service) X(3, Setup) \
    X(4, ProductionTest) X(5, UICalibration) \
    X(6, StitchRegulator) X(7, Lomvara) \
    X(8, Serger) X(9, LAST_RUNMODE)

// The sub-mode table: number and name of every sub mode.
#define QEL_SYMI_SUB_MODES(X) \
    X(0, Default) X(1, Idle) \
    X(2, IdlePAM) X(3, IdleCover) \
    X(4, IdleProduction) X(5, StitchRegulatorFreeHand) \
    X(6, StitchRegulatorKMTSewing) X(7, InfoProduction) \
    X(8, InfoPurchase1) X(9, InfoPurchase2) \
    X(10, InfoPurchase3) X(11, InfoPurchase4) \
    X(12, InfoPurchase5) X(13, InfoPrint) \
    X(14, InfoVersions) X(15, InfoComponents) \
    X(16, InfoTechInfo) X(17, InfoOperationTimes) \
    X(18, InfoStitchCounter) X(19, InfoSaveLoad) \
    X(20, SaveUserSettings) X(21, RestoreUserSettings) \
    X(22, AutomaticUpdateRestoreUserSettings) X(23, InfoLubricateService) \
    X(24, InfoServiceCheck) X(25, InfoCustomerData) \
    X(26, InfoDealerData) X(27, AVAdjustTouchScreen) \
    X(28, AVAdjustDisplay) X(29, AVBrightscreen) \
    X(30, AVDarkscreen) X(31, AVSewingLight) \
    X(32, AVSpeaker) X(33, TestKeyboardLights) \
    X(34, TestRGBDisplay) X(35, TestPattern) \
    X(36, TestPicture) X(37, SensorVoltages) \
    X(38, SensorKnobs) X(39, SensorKeyboard) \
    X(40, SensorStartStopUnit) X(41, SensorFootControl) \
    X(42, SensorThreader) X(43, SensorPresserFootPressure) \
    X(44, SensorPresserFootPosition) X(45, SensorBobbinWinderSwitch) \
    X(46, SensorFeedDogPosition) X(47, SensorLowerBobbin) \
    X(48, SensorUpperThread) X(49, SensorKMT) \
    X(50, SensorButtonHoleFoot) X(51, SensorMainCrankPosition) \
    X(52, InterfacePCMCIA) X(53, InterfaceUSBHost) \
    X(54, InterfaceUSBClient) X(55, InterfaceEmbroidery) \
    X(56, InterfaceFootControl) X(57, InterfacePresserFoot) \
    X(58, InterfacePS2) X(59, SensorTTAPosition) \
    X(60, SensorCNSPosition) X(61, SensorKneeLever) \
    X(62, SensorPFPOverlift) X(63, SensorLowerSwivelPosition) \
    X(64, SensorBobbinWinderFillLevel) X(65, SensorPFPPosition) \
    X(66, SensorThreadPreload) X(67, SensorBobbinCaseCoverPosition) \
    X(68, SensorHookSwingPosition) X(69, SensorUFYSwitch) \
    X(70, TestSteppingMotorFFY) X(71, TestSteppingMotorNPX) \
    X(72, TestSteppingMotorFFX) X(73, TestSteppingMotorUFY) \
    X(74, TestSteppingMotorTTA) X(75, TestSteppingMotorCNS) \
    X(76, TestSteppingMotorPFP) X(77, TestSteppingMotorsAll) \
    X(78, TestSteppingMotorAllPinningPosition) X(79, CalibrateMainMotor) \
    X(80, TestMainMotor) X(81, CalibrateStartStopUnit) \
    X(82, TestStartStopUnit) X(83, TestDurationRun) \
    X(84, TestBobbinWinderMotor) X(85, TestBastingSolenoid) \
    X(86, TestThreadClampMagnet) X(87, TestThreadCutting) \
    X(88, TestThreader) X(89, TestHookSwing) \
    X(90, CalibrateHookUnlockPosition) X(91, UserSewing) \
    X(92, AdjustmentBalance) X(93, CalibrationButtonhole) \
    X(94, SelectConfiguration) X(95, SelectCharacteristicLines) \
    X(96, CalibrationPresserFootPressure) X(97, CalibrationPresserFootHeight) \
    X(98, AdjustmentKMTSettings) X(99, ResetTension) \
    X(100, ResetToFactorySewing) X(101, ResetToFactoryEmbroidery) \
    X(102, ResetToFactoryQEL) X(103, KMTFirmwareUpdate) \
    X(104, KMTFirmwareAutoUpdate) X(105, AdjustThreadTension) \
    X(106, AdjustThreadTension2) X(107, AdjustThreadTension3) \
    X(108, CalibrateTTA) X(109, AdjustThreader) \
    X(110, CalibrateThreadTension) X(111, DifferenceWeightMeasurement) \
    X(112, InfoEbyProduction) X(113, InfoEbyPurchase1) \
    X(114, InfoEbyPurchase2) X(115, InfoEbyPurchase3) \
    X(116, InfoEbyPurchase4) X(117, InfoEbyPurchase5) \
    X(118, InfoEbyComponents) X(119, InfoEbyTechInfo) \
    X(120, InfoEbyOperationTimes) X(121, SensorEbyFreeArm) \
    X(122, SensorEbyXAxis) X(123, SensorEbyYAxis) \
    X(124, TestEbyStepperMotors) X(125, TestEbyStepperMotorX) \
    X(126, TestEbyStepperMotorY) X(127, CalibrateEbyReferencePoint) \
    X(128, CalibrateEbyVexaHoopReferencePoint) X(129, CalibrateEbyDorunHoopReferencePoint) \
    X(130, CalibrateEbyKaltoHoopReferencePoint) X(131, UserEbyTestPattern) \
    X(132, UserEmbroidery) X(133, EbyAdjustBeltXTension) \
    X(134, EbyAdjustBeltYTension) X(135, EbyPositionTestX) \
    X(136, EbyPositionTestY) X(137, InterfaceSerial) \
    X(138, TestStitchoutButtonhole) X(139, UploadSoftware) \
    X(140, SettingsSewing) X(141, SettingsEmbroidery) \
    X(142, SettingsFavorite) X(143, SettingsMessageAndAudio) \
    X(144, TestMechanicalPower) X(145, ThreadRegulator) \
    X(146, ThreadNeedle) X(147, ThreadNeedleShort) \
    X(148, TurnOutHook) X(149, TurnInHook) \
    X(150, HookIsTurnedOut) X(151, CutThread) \
    X(152, CutThreadAndRaisePresserFoot) X(153, CutThreadAndContinue) \
    X(154, RaisePresserFoot) X(155, LowerPresserFoot) \
    X(156, RaiseFeedDog) X(157, LowerFeedDog) \
    X(158, MachineLocked) X(159, PairingWirelessFootControl) \
    X(160, Home) X(161, CleanThreader) \
    X(162, OilHook) X(163, LomvChannelLockTest) \
    X(164, LaserTest) X(165, BlackLightTest) \
    X(166, DisplaySwitchTest) X(167, CalibrateTouch) \
    X(168, FrontHandlesTest) X(169, RearHandlesTest) \
    X(170, LAST_SUBMODE)

namespace SYMI {

#define QEL_SYMI_ENUMERATOR(number, name) name = number,
enum ERunModes : std::int32_t { QEL_SYMI_RUN_MODES(QEL_SYMI_ENUMERATOR) };
enum ESYMISubModes : std::int32_t { QEL_SYMI_SUB_MODES(QEL_SYMI_ENUMERATOR) };
#undef QEL_SYMI_ENUMERATOR

// Number of names in each table, the end mark included.
constexpr std::int32_t runModeCount = LAST_RUNMODE + 1;
constexpr std::int32_t subModeCount = LAST_SUBMODE + 1;

// What the name lookups answer for a name that is not in the table.
constexpr std::int32_t invalidMode = -1;

// The name of a number (the end mark included); null for a number outside the table.
const char* getRunModeText(std::int32_t runMode);
const char* getSubModeText(std::int32_t subMode);

// The number of a name, compared exactly and with case; invalidMode when no name matches.
// "LAST_RUNMODE" gives 9; "LAST_SUBMODE" gives 170 unless the end mark is refused.
std::int32_t getRunModeId(std::string_view name);
std::int32_t getSubModeId(std::string_view name, bool acceptEndMark = true);

// The text of a mode pair: the run-mode name, followed by "::" and the sub-mode name when
// the sub mode is not 0. A number outside its table is written as the number.
// This is the system manager's getRunModeName.
std::string getRunModeName(std::int32_t runMode, std::int32_t subMode);

}  // namespace SYMI
