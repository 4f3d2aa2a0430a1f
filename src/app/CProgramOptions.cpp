/*
 * Turns the argument array into option fields and, in a separate step, passes the collected trace
 * levels on to the trace channels. parse goes through the arguments once and writes each field as
 * it meets the option, so after a false return the fields set up to then stay set and are not to
 * be used. It only collects the trace levels: programMain calls applyTraceLevels shortly before
 * runSystem, once the data folder is locked and ready.
 */
#include "app/CProgramOptions.h"

#include <charconv>
#include <string_view>

#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/TraceStartLevels.h"

namespace MAIN {

namespace {

// "CH=L[,CH=L...]" with L from 0 to 4.
bool parseTraceLevels(std::string_view text, std::vector<std::pair<std::string, std::int32_t>>& levels)
{
    // Each round takes one item off the front: "A=1,B=4" gives "A=1" and leaves "B=4". A comma at
    // the very end leaves nothing and is accepted, while an empty item before a comma is refused
    // below.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        // A name must stand before the sign: "=3" and "3" are both refused.
        if (equals == 0 || equals == std::string_view::npos) return false;
        const std::string_view number = item.substr(equals + 1);
        std::int32_t level = 0;
        const auto r = std::from_chars(number.data(), number.data() + number.size(), level);
        // The number must use up the whole rest of the item: "3x" stops at the x, "1=2" at the
        // second sign, and an empty rest is an error of from_chars.
        if (r.ec != std::errc() || r.ptr != number.data() + number.size() || level < 0 || level > 4) return false;
        // The items before a bad one are already in the list when false is returned.
        levels.emplace_back(std::string(item.substr(0, equals)), level);
    }
    return !levels.empty();
}

// Taken from the working folder qel starts in: the file access later works from the data folder.
std::filesystem::path absolutePath(const char* text)
{
    // With the error code absolute does not throw; on failure the path stays as it was typed. The
    // normal form is made from the text alone, without following links: started in /home/u,
    // "a/../data" becomes /home/u/data.
    std::error_code ec;
    const std::filesystem::path path(text);
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal();
}

}  // namespace

bool CProgramOptions::parse(int argc, const char* const* argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i] ? argv[i] : "";
        const bool takesValue = option == "--data" || option == "--registry" || option == "--trace";
        // Checked before the index moves, so each argv[++i] below finds a text that is neither
        // null nor empty.
        if (takesValue && (i + 1 >= argc || argv[i + 1] == nullptr || *argv[i + 1] == '\0')) {
            error = std::string(option) + " needs a value";
            return false;
        }
        if (option == "--data") {
            // The increment steps over the value, so that the loop goes on with the next option.
            // When the option is repeated, the last folder counts.
            dataFolder = absolutePath(argv[++i]);
        } else if (option == "--registry") {
            registryFile = absolutePath(argv[++i]);
        } else if (option == "--trace") {
            const std::string_view value = argv[++i];
            // A repeated --trace adds to the same list instead of replacing it.
            if (!parseTraceLevels(value, traceLevels)) {
                error = "--trace takes CHANNEL=LEVEL[,CHANNEL=LEVEL...] with levels 0 to 4, not '" + std::string(value) + "'";
                return false;
            }
        } else if (option == "--headless") {
            headless = true;
        } else if (option == "--hold-ctrl") {
            holdCtrl = true;
        } else if (option == "--help" || option == "-h") {
            // The scan goes on after this: a bad argument behind --help still makes parse fail.
            help = true;
        } else {
            error = "unknown option '" + std::string(option) + "'";
            return false;
        }
    }
    return true;
}

const char* CProgramOptions::usage()
{
    // The text is written out by hand: its exit code 4, for example, has to follow
    // exitDataFolderInUse when that changes.
    return "usage: qel [--data DIR] [--headless] [--hold-ctrl] [--registry FILE] [--trace CHANNEL=LEVEL[,...]]\n"
           "  --data DIR        run on this data folder, a copy of the shipped data (default: a per-user copy,\n"
           "                    $XDG_DATA_HOME/qel/data, else ~/.local/share/qel/data)\n"
           "  --headless        run without a window\n"
           "  --hold-ctrl       start as with the Ctrl key held: the machine starts in Service\n"
           "  --registry FILE   the registry store (default: $QEL_REGISTRY, else $XDG_CONFIG_HOME/qel/registry,\n"
           "                    else ~/.config/qel/registry); its folder must exist\n"
           "  --trace CH=L,...  start trace channels at a level: 0 off, 1 FatalError, 2 Error, 3 Warning, 4 Info\n"
           "\n"
           "PC tools connect to 127.0.0.1:58099. The registry store chooses another address and port: under the\n"
           "key [Software\\Halvorn\\Qel\\UCSWin32] the values \"Address\"=\"0.0.0.0\" and \"Port\"=dword:0000b3b3\n"
           "(46003; 0 takes a free port, which the line \"qel is up\" names).\n"
           "The emulated accessory listens on 127.0.0.1:58100; under the key [Software\\Halvorn\\Qel\\PFE\\Accessory]\n"
           "the value \"Port\"=dword:0000b3b4 (46004) moves it. A second qel beside a first needs both ports moved\n"
           "(and --data with another folder): give it a registry file of its own with both keys.\n"
           "\n"
           "Exit codes: 0 after a normal end, 1 when the framework cannot start, 2 for a bad command line or data\n"
           "folder, 3 after a fatal error, 4 for a data folder in use by another qel, 5 with --headless when a port\n"
           "it needs (the PC link's, the accessory end's) is held by another program, 75 when a software update\n"
           "restarts the machine (start qel again).\n";
}

std::vector<std::string> applyTraceLevels(const std::vector<std::pair<std::string, std::int32_t>>& levels)
{
    std::vector<std::string> unknown;
    for (const auto& [name, level] : levels) {
        // A refused name does not stop the others. The levels are set in the order of the command
        // line.
        if (!TCSI::setStartLevel(name, level)) unknown.push_back(name);
    }
    return unknown;
}

}  // namespace MAIN
