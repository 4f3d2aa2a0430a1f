// libFuzzer target of the embroidery resume snapshot: the first part of an input is the file
// "ebysnapshot.dat" (left out when empty), the second "ebysnapshot.xml". The embroidery
// screens' combined design reads them on its thread as it does to resume a stitch-out, with the
// in-memory design engine standing in for the engine's reader. A snapshot that cannot be used
// leaves the designs as they were; one that reads is written again and reads back to the same
// designs.
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ServiceFuzz.h"
#include "support/InMemoryDesignEngine.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"

using UICEby::CUICEbyCombinedDesign;

namespace {

struct Fixture {
    Fixture()
    {
        fuzzing::dataRoot();
        engine = new testing_support::InMemoryDesignEngine;
        UEPI::IUepMGR::setInstance(engine);
        ui.run([&] {
            combined = new CUICEbyCombinedDesign;
            fuzzing::check(combined->create() && combined->connect());
        });
    }
    // Every coordinate of the combination, in order, as the bits of its floats (damaged data
    // may hold values that are not numbers).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> coordinates()
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
        ui.run([&] {
            for (const testing_support::MemoryCoord* c : engine->designs.coordinates()) {
                all.emplace_back(std::bit_cast<std::uint32_t>(c->x), std::bit_cast<std::uint32_t>(c->y));
            }
        });
        return all;
    }
    fuzzing::OnThread ui{fuzzing::startedThread("UI")};
    fuzzing::OnThread parameters{fuzzing::startedThread("PAR")};
    testing_support::InMemoryDesignEngine* engine = nullptr;
    CUICEbyCombinedDesign* combined = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    const std::vector<std::string> parts = fuzzing::splitParts(data, size, 2);
    // One design that a snapshot which cannot be used leaves where it is.
    fixture->ui.run([&] {
        fixture->combined->clear();
        fixture->engine->designs.add("kept").addLayer(0, 0, 30, 40);
    });
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> before = fixture->coordinates();
    if (!parts[0].empty()) fuzzing::writeFile(CUICEbyCombinedDesign::kSnapshotDataFile, parts[0]);
    if (parts.size() > 1) fuzzing::writeFile(CUICEbyCombinedDesign::kSnapshotXmlFile, parts[1]);

    std::int32_t hoop = 0;
    const int restores = fixture->engine->designs.restores;
    fixture->ui.run([&] { hoop = fixture->combined->readResumeSnapshot(); });
    // Only a snapshot that passed every check reaches the combination's own reading.
    const bool designsRead = fixture->engine->designs.restores > restores;
    if (!designsRead) {
        fuzzing::check(fixture->coordinates() == before);
    } else {
        const std::vector<std::pair<std::uint32_t, std::uint32_t>> read = fixture->coordinates();
        fixture->ui.run([&] {
            fixture->combined->writeResumeSnapshot();
            fixture->combined->readResumeSnapshot();
        });
        fuzzing::check(fixture->coordinates() == read);
    }
    (void)hoop;
    fixture->parameters.settle();
    fuzzing::clearDataRoot();
    return 0;
}
