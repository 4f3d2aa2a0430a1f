// The program entry's run of the whole system: the start-up in one fixed order, the wait for
// the system manager's end, and the tear-down in a second fixed order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace MAIN {

struct CSystemSettings {
    // The folder that stands for drive "V:".
    std::filesystem::path dataFolder;
    // The framework's initialisation (OXF::init); replaceable to test its failure.
    bool (*initFramework)(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime) = nullptr;
    // A port qel needs (the PC link's, an accessory end's) that another program holds ends the
    // system once it is up (without a window nobody could use it); otherwise qel runs on.
    bool endWhenUnreachable = false;
    // A start-up that fails shows its Error lines and this advice in a window of its own (with
    // the display window; without one the console has them).
    bool showStartFailure = false;
    std::string fatalAdvice;
};

// The exit code of a process whose system went into its fatal-error state.
constexpr int exitAfterFatalError = 3;
// The exit code of a process that ended because a port it needs was held by another program.
constexpr int exitPortUnavailable = 5;

// 1 when the framework cannot be initialised (nothing else is created); exitAfterFatalError
// after the end of a system that had a fatal error; exitPortUnavailable after an end for a port
// held by another program; 0 after a normal end.
int runSystem(const CSystemSettings& settings);

}  // namespace MAIN
