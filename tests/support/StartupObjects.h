// The shipped stored objects without which the system does not start (the class catalogue, the
// condition sets, the machine controller's white list, maintenance watchdog, parameter sets
// and, for a system without EEPROM, its machine observer, the main-shaft drive's configuration,
// calibration set, position controller and speed limit set, the upper-shaft security's
// configuration, the lower-thread observer's parameter set, the emulated machine whose points
// the drive, the speed sensor and the sensor foot's UART need, the drive's current observer, the
// speed sensor's configurations and slider calibration set, the stitch regulation's update table, the
// presser-foot pressure's objects, strategies and calibration set, the thread tension's
// handler, set and dynamic tension, the update controller's configuration, and the presser-foot
// recognition's objects and set "PFR", the display's beep types and settings), copied into the data folder of a test that runs the
// whole program.
#pragma once

#include "support/BuildPaths.h"
#include <filesystem>

namespace testing_support {

inline void copyStartupObjects(const std::filesystem::path& folder)
{
    const std::filesystem::path data = std::filesystem::path(QEL_SOURCE_DIR) / "data";
    for (const char* file : {"ClassCatalog.oba", "CCV_ConditionSets1.xml", "ModeChangeWhiteList1.xml",
                             "MAC_CMaintenanceWatchDog1.xml", "MAC_CMachineObserver1.xml", "MAC1.xml",
                             "MACHistory1.xml", "UMS_CDrive1.xml", "UMS_WindowEncoderManager1.xml",
                             "SRC_CALIBRATION_SPEED1.xml", "UMS_CPositionController1.xml", "UMS1.xml",
                             "USS_CUpperShaftSecurity1.xml", "LTO1.xml", "ExpressionNamespace1.xml",
                             "SRC_CALIBRATION_PFP1.xml", "TTA1.xml", "AutomaticUpdateController1.xml",
                             "UMS_CCurrentObserverConfig1.xml", "MSS_ManualSpeedSensor1.xml",
                             "MSS_FootControlSensorObserver1.xml", "SRC_CALIBRATION_SSU1.xml", "PFR1.xml",
                             "USC_UpperShaftControl1.xml", "USC1.xml", "UIIBeepTypes1.xml", "UICZorva1.xml"}) {
        std::filesystem::copy_file(data / file, folder / file);
    }
    for (const char* subfolder : {"ASL", "PFP", "PCS", "TTA", "PFRPelmo2"}) std::filesystem::copy(data / subfolder, folder / subfolder);
}

}  // namespace testing_support
