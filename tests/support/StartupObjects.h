// The shipped stored objects without which the system does not start (the class catalogue, the
// condition sets, the emulated machine with the sensor foot's UART, and the stitch regulation's
// update table), copied into the data folder of a test that runs the whole program.
#pragma once

#include "support/BuildPaths.h"
#include <filesystem>

namespace testing_support {

inline void copyStartupObjects(const std::filesystem::path& folder)
{
    const std::filesystem::path data = std::filesystem::path(QEL_SOURCE_DIR) / "data";
    for (const char* file : {"ClassCatalog.oba", "CCV_ConditionSets1.xml", "ExpressionNamespace1.xml"}) {
        std::filesystem::copy_file(data / file, folder / file);
    }
    std::filesystem::copy(data / "ASL", folder / "ASL");
}

}  // namespace testing_support
