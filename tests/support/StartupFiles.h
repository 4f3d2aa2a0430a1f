// The files of the data folder that the start of qel --headless reads, for the tests that
// damage each of them: the shipped ones, and those the program makes itself once it has stored
// something (the EEPROM image, the stored objects, the backup of the EEPROM parameters, the
// persistence devices' catalogues) or that a tester puts on the card. A package that reads a
// further file at start adds it here, so that its damage is tried too.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace testing_support {

struct StartupFile {
    // Below the data folder, with "/".
    const char* path;
    // Whether the start must go on with the file damaged (otherwise it may end with exit
    // code 3, naming the file).
    bool mustStart = false;
    // The byte the flipped damage changes: the middle of the file unless given (a byte of a
    // part that a check covers, where the middle lies in unused room); in a text of markup the
    // first "<" from there.
    std::size_t flipAt = std::numeric_limits<std::size_t>::max();
    // Whether every start opens the file (the display's fonts and pictures as well: the
    // headless start draws its screens off screen).
    bool opened = false;
};

inline const std::vector<StartupFile>& startupFiles()
{
    static const std::vector<StartupFile> files = {
        // Made by the program.
        {"EEPROM", true, 262},
        {"UserSettings.oba", true},
        {"ParamEEPromBackup.bin", true},
        {"PLA/Personal/catalog.oba", true},
        {"PLA/MyCombination/catalog.oba", true},
        // Put on the card by a tester.
        {"PC_CARD/AppData/autorun.xml", true},
        // Shipped.
        {"ClassCatalog.oba"},
        {"ExpressionNamespace1.xml", true},
        {"ThreadOwnerData.xml", true},
        {"startupscripts.zip"},
        {"UUIWin32/Sounds.txt", true},
        {"CKeyCodeMap1.xml", true},
        {"AutomaticUpdateController1.xml"},
        {"CCV_ConditionSets1.xml"},
        {"ModeChangeWhiteList1.xml"},
        {"MAC1.xml"},
        {"MACHistory1.xml"},
        {"MAC_CMachineObserver1.xml"},
        {"MAC_CMaintenanceWatchDog1.xml"},
        {"MAC_RotaryHookConfiguration1.xml"},
        {"LTO1.xml"},
        {"MSS_FootControlSensorObserver1.xml"},
        {"MSS_ManualSpeedSensor1.xml"},
        {"PFR1.xml"},
        {"PFRPelmo2/PFRPelmo2_CPresserFootIdDetection1.xml"},
        {"PFRPelmo2/PFRPelmo2_CPresserFootLoader1.xml"},
        {"PFP/PFPVX1_CPresserFootMeasure1.xml"},
        {"PFP/PFPVX1_CPresserFootPressure1.xml"},
        {"PFP/PFPVX1_PFPStepperHandler1.xml"},
        {"PFP/PFP_CPresserFootControlUnit1.xml"},
        {"PCS/PCS_CPCSFabricThicknessStratConstant1.xml"},
        {"PCS/PCS_CPCSFabricThicknessStratFloating1.xml"},
        {"PCS/PCS_CPCSFabricThicknessStratRegulation1.xml"},
        {"PCS/PCS_CPCSPressureControllerStratConstant1.xml"},
        {"PCS/PCS_CPCSPressureControllerStratFloating1.xml"},
        {"PCS/PCS_CPCSPressureControllerStratRegulation1.xml"},
        {"PCS/PCS_CPCSPressureSettingStratConstant1.xml"},
        {"PCS/PCS_CPCSPressureSettingStratFloating1.xml"},
        {"PCS/PCS_CPCSPressureSettingStratRegulation1.xml"},
        {"ASL/ASL_CAslConfigurations1.xml"},
        {"ASL/KmtUpdateTable1.xml"},
        {"SRC_CALIBRATION_PFP1.xml"},
        {"SRC_CALIBRATION_SPEED1.xml"},
        {"SRC_CALIBRATION_SSU1.xml"},
        {"TTA1.xml"},
        {"TTA_THREAD_STANDARD1.xml"},
        {"TTA/CDynamicThreadTension1.xml"},
        {"TTA/TTAVX1_CTTAHandler1.xml"},
        {"TTA/TensionCalibration1.xml"},
        {"UIIBeepTypes1.xml"},
        {"UMS1.xml"},
        {"UMS_CCurrentObserverConfig1.xml"},
        {"UMS_CDrive1.xml"},
        {"UMS_CMinTimeManager1.xml"},
        {"UMS_CPositionController1.xml"},
        {"UMS_WindowEncoderManager1.xml"},
        {"USC1.xml"},
        {"USC_UpperShaftControl1.xml"},
        {"USS_CUpperShaftSecurity1.xml"},
        // The display's, read by the headless start too. A font file has no check beyond its
        // magic number, which the flipped damage changes.
        {"ui_font_small.bin", true, 0, true},
        {"ui_font_medium.bin", true, 0, true},
        {"ui_font_default.bin", true, 0, true},
        {"ui_font_bold.bin", true, 0, true},
        // A byte of a member's data (the middle lies in a data descriptor, which no check covers).
        {"ui_graphics.zip", true, 1000, true},
        // A byte of the data of the language picture the start reads, behind the pages whose
        // names sort before it (the middle lies in a help page, read only when it is asked for).
        {"ui_language_english.zip", true, 1700, true},
    };
    return files;
}

}  // namespace testing_support
