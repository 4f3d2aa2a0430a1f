// The autorun file of the memory card, "PC_CARD\AppData\autorun.xml": one object "autorunner"
// (object id 1) with the strings "MainMode" and "SubMode", the names of a run mode and a
// sub-mode as the system manager's tables spell them (an empty "SubMode" is "Idle"), and
// "Script", a script to run at start-up (empty for none). The start-up investigation applies it
// once, before the welcome screen:
//
//     CMACAutorunner::apply(controller, keyStates)   // true when the file named a start-up mode
//
// A card is outside input: its script must be a member of one of the machine's script archives
// ("scripts.zip|x.xml"; the archives below, on the data root), and the registry value
// "AutorunScript" under "Software\Halvorn\Qel\MAC" (1 when missing) set to 0 forbids a card to
// run any script at start. A refused script is traced and the start goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace MAC {

class CModeController;

class CMACAutorunner : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "autorunner";
    static constexpr const char* kFileName = "AppData\\autorun.xml";
    static constexpr const char* kDevice = "PC_CARD\\";
    static constexpr const char* kSettingsKey = "Software\\Halvorn\\Qel\\MAC";
    static constexpr const char* kScriptSetting = "AutorunScript";
    static constexpr const char* kScriptArchives[] = {"startupscripts.zip", "scripts.zip", "servicescripts.zip",
                                                      "servicescriptsstandard.zip", "testscripts.zip"};

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    void serialize(SERI::ISerContext& context) override;

    // Reads the file; false when it is missing or does not hold one whole autorunner.
    bool load();
    // The run mode and sub-mode the names give; false (unknown names traced) unless both match.
    bool getModes(std::int32_t& runMode, std::int32_t& subMode) const;
    // Starts the script in an executer of its own on the calling thread, nobody waiting for it;
    // false when there is none, it is refused or it cannot be loaded.
    bool runScript() const;

    // Applies the file: with valid modes asks the controller for the start-up mode and calls
    // the mode-found action; runs the script in every case. True when the modes applied.
    static bool apply(CModeController& controller, const std::function<void()>& onModeFound);

    // Whether a card may run a script at start (the registry setting).
    static bool isScriptAllowed();
    // Whether the path names a member of one of the script archives.
    static bool isArchiveMember(const std::string& path);

    std::string mainMode;
    std::string subMode;
    std::string script;
};

}  // namespace MAC
