// The sewing history's save when the drive stops after the most recent pattern: its settings
// captured again and "sewhistory.bin" replaced (temporary file, rename, read back), with 20
// entries of a thumbnail each; beside one plain write of the same bytes to a file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parameters/PARI/CParameter.h"
#include "persistence/FSAI/FileBytes.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogNode.h"
#include "serialisation/BTI/CByteArray.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewModelHistory.h"

#include "BenchFramework.h"

namespace {

// Measures how much the history's way of saving costs over writing the bytes alone. Both
// benchmarks fill an identical history through System; the first adds the newest entry again in
// every pass, while the second takes toBytes() once and writes that string repeatedly. The first
// also compares the stored file with toBytes() after timing, so a save that did not reach the file
// is reported as an error.
constexpr int kEntries = 20;
// A single-pattern thumbnail of 80 x 60 pixels, as 24-bit colour.
constexpr std::uint16_t kThumbnailBytes = 13 + 80 * 60 * 3;

// The control must stay declared before the history, since members are initialised in declaration
// order and the history is built from control.historySelection().
class System : public BenchFramework {
public:
    System() : control(nullptr), history(new UICSew::CUICSewModelHistory(control.historySelection()))
    {
        history->setCapacity(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            MMU::CRcPtr<PCC::CCatalogEntry> entry(new PCC::CCatalogEntry("p" + std::to_string(i)));
            entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(43, new PARI::CVariant(std::int32_t(i + 1)))));
            entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(45, new PARI::CVariant(std::int32_t(500 + i)))));
            BTI::CByteArray bytes(kThumbnailBytes);
            // The sum is cut to 8 bits, so in entry 0 byte 40 becomes 280 - 256 = 24; adding i
            // gives every entry different contents. The 14413 bytes of one thumbnail still fit the
            // 16-bit size and counter.
            for (std::uint16_t b = 0; b < kThumbnailBytes; ++b) bytes.getData()[b] = std::uint8_t(b * 7 + i);
            entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(44, new PARI::CVariant(bytes))));
            entries.push_back(UICSew::CConstNodePtr(entry.get()));
            history->addPattern(entries.back());
        }
    }

    UICSew::CUICSewControl control;
    MMU::CRcPtr<UICSew::CUICSewModelHistory> history;
    std::vector<UICSew::CConstNodePtr> entries;
};

void HistorySaveAtDriveStop(benchmark::State& state)
{
    System system;
    if (system.history->getEntryCount() != kEntries) {
        state.SkipWithError("the history does not hold 20 entries");
        return;
    }
    // This is the very node added last, not an equal copy, which makes each pass the case of a
    // stop after the most recent pattern.
    const UICSew::CConstNodePtr mostRecent = system.entries.back();
    for (auto _ : state) system.history->addPattern(mostRecent);
    std::string stored;
    // The thumbnails alone come to 20 * 14413 = 288260 bytes, far below the 4194304 passed here.
    if (!FSAI::readFileBytes("sewhistory.bin", stored, 1u << 22) || stored != system.history->toBytes()) {
        state.SkipWithError("sewhistory.bin was not written");
        return;
    }
    state.counters["bytes"] = double(system.history->toBytes().size());
}
BENCHMARK(HistorySaveAtDriveStop)->Unit(benchmark::kMicrosecond);

void PlainWriteOfTheSameBytes(benchmark::State& state)
{
    System system;
    const std::string bytes = system.history->toBytes();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qel-bench-sewhistory.bin";
    for (auto _ : state) {
        // The stream lives for one pass, so opening, truncating, flushing and closing are all
        // timed, but no rename or reading back.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::filesystem::remove(file);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(PlainWriteOfTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
