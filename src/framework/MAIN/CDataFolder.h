// The data folder qel runs on, the machine's drive "V:". By default it is a per-user copy of
// the shipped data folder: made on the first run, and completed on later runs with shipped
// files it lacks. Files already in the copy are never replaced, and the shipped folder is only
// read.
#pragma once

#include <filesystem>
#include <string>

namespace MAIN {

class CDataFolder {
public:
    // $XDG_DATA_HOME/qel/data, else ~/.local/share/qel/data.
    static std::filesystem::path defaultCopy();
    // Makes or completes the copy; false with the reason when the copy cannot be made. A
    // missing shipped folder leaves an empty copy.
    static bool prepareCopy(const std::filesystem::path& shipped, const std::filesystem::path& copy, std::string& error);
};

}  // namespace MAIN
