// The data folder qel runs on, the machine's drive "V:". By default it is a per-user copy of
// the shipped data folder: made on the first run, and brought up to date on later runs. A
// shipped file the copy lacks is added; a shipped file that changed replaces its copy only
// while the copy is still as it was shipped (a list beside the copy, "<copy>.shipped", keeps
// the checksum of every file as it was copied), so files the user changed are never
// replaced. The shipped folder is only read.
#pragma once

#include <filesystem>
#include <string>

namespace MAIN {

class CDataFolder {
public:
    // $XDG_DATA_HOME/qel/data, else ~/.local/share/qel/data.
    static std::filesystem::path defaultCopy();
    // Makes or updates the copy; false with the reason when the copy cannot be made. A
    // missing shipped folder leaves an empty copy.
    static bool prepareCopy(const std::filesystem::path& shipped, const std::filesystem::path& copy, std::string& error);
    // A folder given on the command line: false with the one line that says what is wrong (not
    // there, not a folder, or no class catalogue, the file every other one is found through)
    // and how to start from the shipped data. Looks only; a refused folder stays as it was.
    static bool checkGiven(const std::filesystem::path& folder, const std::filesystem::path& shipped, std::string& error);
    static constexpr const char* catalogueName = "ClassCatalog.oba";
    // The list of the files as they were copied.
    static std::filesystem::path shippedList(const std::filesystem::path& copy);
};

}  // namespace MAIN
