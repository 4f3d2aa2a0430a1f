// The process entry of qel: reads the command line and the console setting, prepares the data
// folder, turns SIGINT and SIGTERM into a termination request to the system manager, and runs
// the system. Its result is the process exit code: 0 after a normal end, 1 when the framework
// cannot be initialised, 2 for a bad command line or a data folder that cannot be made,
// exitDataFolderInUse when another qel runs on the data folder (or it cannot be locked).
#pragma once

namespace MAIN {

constexpr int exitDataFolderInUse = 4;

// shippedData: the data folder that ships with the program (only read).
int programMain(int argc, const char* const* argv, const char* shippedData);

}  // namespace MAIN
