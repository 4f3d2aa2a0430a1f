// The command line of qel:
//   --data DIR          run on this data folder (default: the per-user copy of the shipped data)
//   --headless          no window: the display runs on the offscreen video driver
//   --registry FILE     the registry store (default: QEL_REGISTRY, else the per-user file)
//   --trace CH=L[,...]  start trace channel CH at level L (0 off to 4 Info)
//   --hold-ctrl         the PC's Ctrl key counts as held from the start (the service start)
//   --help              the usage text
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MAIN {

struct CProgramOptions {
    std::optional<std::filesystem::path> dataFolder;
    std::optional<std::filesystem::path> registryFile;
    std::vector<std::pair<std::string, std::int32_t>> traceLevels;
    bool headless = false;
    bool holdCtrl = false;
    bool help = false;

    // False with the reason for an unknown option, a missing or a bad value.
    bool parse(int argc, const char* const* argv, std::string& error);
    static const char* usage();
};

// Sets the default level (and with it the level) of each named trace channel, so that a reset
// of the levels comes back to it; answers the names that name no channel.
std::vector<std::string> applyTraceLevels(const std::vector<std::pair<std::string, std::int32_t>>& levels);

}  // namespace MAIN
