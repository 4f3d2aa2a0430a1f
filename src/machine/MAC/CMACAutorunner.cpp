/*
 * Reads a start-up mode and a script name from the memory card and acts on them. apply is the
 * entry: it loads the file, turns the mode names into numbers, hands them to the mode controller
 * and then tries the script. The two halves are independent, so unknown mode names don't stop the
 * script and a refused script doesn't undo the mode request.
 */
#include "machine/MAC/CMACAutorunner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "commands/CMDI/CCmdExecuter.h"
#include "machine/MAC/CModeController.h"
#include "machine/MAC/TraceChannel.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "platform/Registry.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/RunModes.h"

namespace MAC {

namespace {

using TCSI::Category::Default;

constexpr std::int32_t kIdle = 1;
// The run modes 0 to 8 and the sub-modes 0 to 169; the end marks are no modes.
constexpr std::int32_t kRunModes = SYMI::LAST_RUNMODE;
constexpr std::int32_t kSubModes = SYMI::LAST_SUBMODE;

// Exact, case-sensitive search from 0 up to but not including count; the first match wins and an
// unknown name gives no value.
std::optional<std::int32_t> find(const std::string& name, std::int32_t count, const char* (*text)(std::int32_t))
{
    for (std::int32_t number = 0; number < count; ++number) {
        if (name == text(number)) return number;
    }
    return std::nullopt;
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    // The lengths are compared first, so std::equal never reads past the end of b. The casts keep
    // negative char values away from tolower, for which they are undefined.
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void trace(std::int32_t level, const std::string& text)
{
    QEL_TRACE(MAC::traceChannel(), level, Default, text);
}

}  // namespace

void CMACAutorunner::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MainMode", mainMode);
    SERI::stream(context, "SubMode", subMode);
    SERI::stream(context, "Script", script);
}

bool CMACAutorunner::load()
{
    SERI::CTextFileInput in(kFileName, kDevice, SERI::kFormatByPath, 0);
    if (in.isOK()) {
        in.streamComplexType(*this);
        // Opening the file is not enough: the stream must still be good after the object is read.
        // Otherwise the code below works out whether there is anything to report.
        if (in.getState() == SERI::IStreamer::kStateGood) return true;
    }
    // No file is the rule; a file that is there and does not read is said.
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    const std::string path = std::string(kDevice) + kFileName;
    if (files == nullptr || !files->exists(path)) return false;
    std::string bytes;
    const bool empty = FSAI::readFileBytes(path, bytes, 1) && bytes.empty();
    trace(TCSI::Level::Warning, empty ? "autorun.xml is empty: the start goes on as without it"
                                      : "autorun.xml does not hold one whole autorunner: the start goes on as without it");
    return false;
}

bool CMACAutorunner::getModes(std::int32_t& runMode, std::int32_t& sub) const
{
    if (mainMode.empty()) return false;
    const std::optional<std::int32_t> run = find(mainMode, kRunModes, &SYMI::getRunModeText);
    if (!run) trace(TCSI::Level::Error, "autorunner.xml: unknown RunMode: " + mainMode);
    // An empty sub-mode name keeps this default, so a file with only a valid main mode gives that
    // mode with sub-mode 1.
    std::optional<std::int32_t> found = kIdle;
    if (!subMode.empty()) {
        found = find(subMode, kSubModes, &SYMI::getSubModeText);
        if (!found) trace(TCSI::Level::Error, "autorunner.xml: unknown SubMode: " + subMode);
    }
    // Both names have been looked up by now, so two unknown names give two traces. The output
    // arguments are written only when both were found.
    if (!run || !found) return false;
    runMode = *run;
    sub = *found;
    return true;
}

bool CMACAutorunner::runScript() const
{
    if (script.empty()) return false;
    if (!isScriptAllowed()) {
        trace(TCSI::Level::Warning, "autorun.xml: the script " + script + " is not run: scripts from the card are "
                                    "switched off (" + kScriptSetting + " 0)");
        return false;
    }
    if (!isArchiveMember(script)) {
        trace(TCSI::Level::Error, "autorun.xml: the script " + script + " is refused: only a member of a script "
                                  "archive may run");
        return false;
    }
    auto* executer = new CMDI::CCmdExecuter;
    if (!executer->loadScript(script)) {
        // A script that did not load is given up through terminate; after a successful load,
        // execute is the last call made on the executer here.
        executer->terminate();
        return false;
    }
    executer->execute(nullptr, true);
    return true;
}

bool CMACAutorunner::apply(CModeController& controller, const std::function<void()>& onModeFound)
{
    CMACAutorunner autorunner;
    if (!autorunner.load()) return false;
    std::int32_t runMode = 0;
    std::int32_t sub = 0;
    const bool applies = autorunner.getModes(runMode, sub);
    if (applies) {
        // The controller has its request before the callback tells the caller that a mode was
        // found.
        controller.requestInitialMode(runMode, sub);
        onModeFound();
    }
    autorunner.runScript();
    return applies;
}

bool CMACAutorunner::isScriptAllowed()
{
    const std::optional<std::uint32_t> value = host::currentUserRegistry().readValue32(kSettingsKey, kScriptSetting);
    // Only a stored 0 forbids scripts; a missing value counts as allowed.
    return !value || *value != 0;
}

bool CMACAutorunner::isArchiveMember(const std::string& path)
{
    const std::size_t bar = path.find('|');
    // A bar must be present with something after it: "scripts.zip|" has its bar at 11 and size 12,
    // so it is refused.
    if (bar == std::string::npos || bar + 1 == path.size()) return false;
    std::string archive = path.substr(0, bar);
    // One leading drive prefix is dropped before the comparison. "V:\scripts.zip|x.xml" becomes
    // "scripts.zip" and matches, while "V:\temp\scripts.zip|x.xml" leaves "temp\scripts.zip" and
    // does not, so an archive in a subfolder is refused.
    if (archive.size() > 3 && (archive[0] == 'V' || archive[0] == 'v') && archive[1] == ':' && archive[2] == '\\') {
        archive.erase(0, 3);
    }
    return std::any_of(std::begin(kScriptArchives), std::end(kScriptArchives),
                       [&](const char* known) { return equalsIgnoringCase(archive, known); });
}

}  // namespace MAC
