// Where the update backup lies on the memory stick, and the backup version in force: one
// package-wide at-root flag and one version, read and written on the update controller's
// thread. The backup folder is "PC_CARD/Backup", or the root of the stick "PC_CARD" while a
// restore takes a backup from there. The version (5 for backups this program writes, the
// value read from "AUCVersion.xml" during a restore) decides the catalogue encoding and the
// kind of data record of each device's entries.
#pragma once

#include <cstdint>
#include <string>

namespace AUC {

constexpr std::uint32_t kOwnBackupVersion = 5;
constexpr const char* kMemoryStick = "PC_CARD";
constexpr const char* kBackupDevice = "PC_CARD/Backup";

// With underBackup: the name in the backup folder ("PC_CARD/Backup/<name>", or
// "PC_CARD/<name>" at the root); without: the name itself, a path below the data root.
std::string makeBackupPath(const std::string& name, bool underBackup);
void setBackupAtRoot(bool atRoot);
bool isBackupAtRoot();
// Clears the at-root flag and creates "PC_CARD/Backup"; whether the folder is there.
bool createBackupFolder();

std::uint32_t currentBackupVersion();
void setCurrentBackupVersion(std::uint32_t version);
// Version 3 and later keep their catalogues in the binary object stream (".bin").
bool isBinaryCatalog();
bool isBeforeVersion4();
// Whether the entries of the device carry element-tree-packer records in the version in force.
bool isElementTreePackerDevice(const std::string& deviceName);

// A name read from the stick that may become a file name in the backup folder or a node
// name on a device: not empty, no "/", "\", ":", "|", no "..", no control characters.
bool isSingleName(const std::string& name);
// A pattern id read from the stick: printable ASCII without "/" and "\", at most 64 characters.
bool isPlainText(const std::string& text);

}  // namespace AUC
