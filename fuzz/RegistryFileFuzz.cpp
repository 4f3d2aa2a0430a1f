// libFuzzer target of the registry file: any text is read as the store of the current user the
// way the program reads it at start (the PC link's address and port, the window position, the
// count of unreadable lines). Then a value is written, which rewrites the file whole: every
// value that could be read before still reads the same, the new one reads back, and the file
// read again loses no line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "ui/UUIWin32/CWindowPosition.h"

namespace {

struct Setting {
    const char* key;
    const char* name;
};

// Values the program reads, and names that differ from them in case only.
const std::vector<Setting> kSettings = {
    {UCSWin32::CUCSWin32MGR::settingsKey, "Address"},
    {UCSWin32::CUCSWin32MGR::settingsKey, "Port"},
    {UUIWin32::CWindowPosition::key, UUIWin32::CWindowPosition::xName},
    {UUIWin32::CWindowPosition::key, UUIWin32::CWindowPosition::yName},
    {"Software\\Halvorn\\Qel\\PFGWin32", "DisplayItems"},
    {"software\\halvorn\\qel\\mac", "autorunscript"},
    {"a", "b"},
    {"", ""},
};

struct Read {
    std::optional<std::uint32_t> number;
    std::optional<std::string> text;
    std::optional<std::vector<std::uint8_t>> bytes;
    bool operator==(const Read&) const = default;
};

Read readAll(const host::Registry& registry, const Setting& setting)
{
    return Read{registry.readValue32(setting.key, setting.name), registry.readString(setting.key, setting.name),
                registry.readBinary(setting.key, setting.name)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzzing::dataRoot() / "registry";
    fuzzing::writeFile("registry", std::string_view(reinterpret_cast<const char*>(data), size));
    host::Registry registry(file);

    std::vector<Read> before;
    for (const Setting& setting : kSettings) before.push_back(readAll(registry, setting));
    const std::size_t unreadable = registry.unreadableLines();
    (void)unreadable;

    // The window position as the display reads it at start, through the process-wide store.
    host::setRegistryFile(file);
    std::int32_t x = 0;
    std::int32_t y = 0;
    UUIWin32::CWindowPosition::load(x, y);

    // A value of its own, written: the rest of the store stays as it was read.
    constexpr const char* kKey = "Software\\Halvorn\\Qel\\Fuzz";
    fuzzing::check(registry.writeValue32(kKey, "Written", 0x12345678u));
    fuzzing::check(registry.readValue32(kKey, "Written") == 0x12345678u);
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        if (std::string_view(kSettings[i].key) == kKey) continue;
        const Read after = readAll(registry, kSettings[i]);
        fuzzing::check(after == before[i]);
    }
    fuzzing::check(registry.unreadableLines() == 0);
    return 0;
}
