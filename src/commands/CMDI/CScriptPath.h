// How a script path is taken apart for the file reader: the device (or folder) is the path up
// to and including its first backslash, the rest is the file; without a backslash the device
// is "V:". Only the part before a "|" is looked at, so the member name of an archive path
// ("scripts.zip|sub\a.xml") is never cut. So "startupscripts.zip|_action_startusc.xml" is a
// member of an archive on "V:", and "PC_CARD\AppData\autorun.xml" the file
// "AppData\autorun.xml" of the device "PC_CARD\".
//
// Paths come from scripts and PC tools: one that could leave the data root ("..", an absolute
// path, another drive) is refused, with an Error line on "CMDI".
#pragma once

#include <string>

namespace CMDI {

struct CScriptPath {
    std::string device;
    std::string file;

    // False (traced) when the path is refused.
    static bool split(const std::string& path, CScriptPath& parts);
};

}  // namespace CMDI
