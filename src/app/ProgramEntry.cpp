#include "app/ProgramEntry.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CDataFolder.h"
#include "app/CDataFolderLock.h"
#include "app/CProgramOptions.h"
#include "app/RunSystem.h"
#include "persistence/FSAI/CStoresInFlight.h"
#include "platform/HeapUse.h"
#include "platform/Keyboard.h"
#include "platform/Registry.h"
#include "platform/FatalSignals.h"
#include "platform/TerminationSignals.h"
#include "system/EXM/CExmMGR.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/EndReason.h"

namespace MAIN {

namespace {

// What a person can do after a fatal error: on the per-user copy a removed file comes back from
// the shipped data at the next start; a folder given with --data is never completed.
std::string fatalAdvice(const std::filesystem::path& folder, bool given, const char* shipped)
{
    const std::string shippedData = shipped != nullptr && *shipped != '\0' ? shipped : "the shipped data folder";
    const std::string cause = "the system ended after a fatal error: the lines above name the cause, as a rule a file "
                              "of the data folder " + folder.string() + "; ";
    if (!given) {
        return cause + "mend or remove that file (qel copies the shipped one back at its next start), or start on a "
                       "fresh copy of the shipped data (--data with a new folder)";
    }
    return cause + "mend that file or copy the shipped one over it from " + shippedData +
           ", or start on a fresh copy: cp -r " + shippedData + "/. NEWFOLDER, then --data NEWFOLDER";
}

}  // namespace

int programMain(int argc, const char* const* argv, const char* shippedData)
{
    CProgramOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        std::fprintf(stderr, "qel: %s\n%s", error.c_str(), CProgramOptions::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(CProgramOptions::usage(), stdout);
        return 0;
    }
    std::error_code ec;
    // Some thirty threads, most of them idle: two arenas for all of them.
    host::limitHeapArenas(2);
    // Messages and files of the PC link take up to 16 MiB: they leave nothing resident.
    host::mapBlocksFrom(1 << 20);
    // Both ask the system to terminate, as the machine controller does; qel always ends cleanly.
    host::TerminationSignals signals([](int number) {
        SYM::noteEndReason(number == SIGINT ? "SIGINT (Ctrl+C)" : number == SIGTERM ? "SIGTERM" : "signal " + std::to_string(number));
        SYM::CSystemMGR::requestTermination();
    });
    host::FatalSignals::install();
    // Without a window nobody is shown a failed start: the process ends with it.
    SYM::CSystemMGR::setEndAfterStartFailure(options.headless);

    // A registry file in a folder that is not there is a slip of the hand: its settings (the
    // ports of a second qel, say) would silently be the defaults.
    if (options.registryFile && !std::filesystem::is_directory(options.registryFile->parent_path(), ec)) {
        const std::string folder = options.registryFile->parent_path().string();
        std::fprintf(stderr,
                     "qel: --registry %s: its folder %s does not exist; make it first (mkdir -p %s) or name a file in a "
                     "folder that exists\n",
                     options.registryFile->string().c_str(), folder.c_str(), folder.c_str());
        return 2;
    }
    if (options.registryFile) host::setRegistryFile(*options.registryFile);
    if (options.headless) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (options.holdCtrl) host::setCtrlKeyHeld(true);

    CSystemSettings settings;
    settings.dataFolder = options.dataFolder ? *options.dataFolder : CDataFolder::defaultCopy();
    settings.endWhenUnreachable = options.headless;
    settings.showStartFailure = !options.headless;
    settings.fatalAdvice = fatalAdvice(settings.dataFolder, options.dataFolder.has_value(), shippedData);
    if (!options.dataFolder) std::filesystem::create_directories(settings.dataFolder, ec);
    if (options.dataFolder && !CDataFolder::checkGiven(settings.dataFolder, shippedData ? shippedData : "", error)) {
        std::fprintf(stderr, "qel: %s\n", error.c_str());
        return 2;
    }
    if (!std::filesystem::is_directory(settings.dataFolder, ec)) {
        std::fprintf(stderr, "qel: the data folder %s does not exist\n", settings.dataFolder.string().c_str());
        return 2;
    }
    // Before the copy is brought up to date: a second qel leaves the folder as it is.
    CDataFolderLock lock;
    if (!lock.acquire(settings.dataFolder, error)) {
        std::fprintf(stderr, "qel: %s\n", error.c_str());
        return exitDataFolderInUse;
    }
    if (!options.dataFolder && !CDataFolder::prepareCopy(shippedData ? shippedData : "", settings.dataFolder, error)) {
        std::fprintf(stderr, "qel: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& name : applyTraceLevels(options.traceLevels)) {
        std::fprintf(stderr,
                     "qel: no trace channel '%s' yet: it takes its level when it is made (a script's channel, "
                     "named like its path, when the script loads)\n",
                     name.c_str());
    }
    const int result = runSystem(settings);
    signals.stop();
    // A thread that outlived the system may still be storing: its file is finished or left whole.
    FSAI::CStoresInFlight::endAll(std::chrono::seconds(3));
    const std::string fatalCause = EXM::CExmMGR::getFatalCause();
    if (result == exitAfterFatalError && EXM::CExmMGR::hasRunOutOfMemory()) {
        std::fprintf(stderr,
                     "qel: the system ended after it ran out of memory: the lines above say what took it; the data "
                     "folder %s is as it was, start qel again\n",
                     settings.dataFolder.string().c_str());
    } else if (result == exitAfterFatalError && !fatalCause.empty()) {
        // A package raised it while the machine ran: no file to mend.
        std::fprintf(stderr,
                     "qel: the system ended after a fatal error: %s; it was raised while the machine ran, not by a "
                     "file of the data folder, which is as it was: start qel again (the trace log logData.log in %s "
                     "keeps the record)\n",
                     fatalCause.c_str(), settings.dataFolder.string().c_str());
    } else if (result == exitAfterFatalError) {
        std::fprintf(stderr, "qel: %s\n", settings.fatalAdvice.c_str());
    }
    // Why it ends: the console's last line, in the form of its trace lines, whoever received the
    // trace (a connected tool) and after the trace has gone. (An unreachable port said it already.)
    const std::string noted = SYM::getEndReason();
    const std::string reason = !noted.empty()                    ? noted
                               : result == exitAfterFatalError ? std::string("after its fatal error")
                                                               : std::string("the system ended by itself");
    if (result != exitPortUnavailable) {
        std::fprintf(stdout, "MAIN/%s/Default> qel ends with exit code %d: %s\n", result == 0 ? "Info" : "Error", result,
                     reason.c_str());
        std::fflush(stdout);
    }
    return result;
}

}  // namespace MAIN
