// Hoop data for the hoop model's tests without a persistence manager: a loader that reads the
// shipped data/EBY files of an id straight through the object streamer (the three-part ids
// answer their part), or answers none for every id; both note the ids asked for.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "interfaces/HGD/CHoop.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "support/BuildPaths.h"
#include "support/FileAccessTesting.h"
#include "support/ObjectStreamTesting.h"
#include "ui/UICEby/CUICEbyModelHoop.h"

namespace testing_support {

class ShippedHoopData {
public:
    // Installs the loader: with data true the shipped files, else none.
    explicit ShippedHoopData(bool withData) : m_withData(withData)
    {
        s_current = this;
        UICEby::CUICEbyModelHoop::setHoopLoader(&load);
    }
    ~ShippedHoopData()
    {
        UICEby::CUICEbyModelHoop::setHoopLoader(nullptr);
        s_current = nullptr;
    }
    ShippedHoopData(const ShippedHoopData&) = delete;
    ShippedHoopData& operator=(const ShippedHoopData&) = delete;

    std::vector<std::uint16_t> asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

    // The shipped hoop of an id, read afresh; none when the file is missing or does not read.
    static MMU::CRcPtr<HGD::CHoop> read(std::uint16_t id)
    {
        const std::uint16_t base = id % 100;
        const bool threePart = base == 6 || base == 7 || base == 9 || base == 11;
        const std::uint16_t fileId = threePart ? static_cast<std::uint16_t>(id / 100 * 100 + 6) : id;
        const std::filesystem::path file = std::filesystem::path(QEL_SOURCE_DIR) / "data" / "EBY" /
                                           ((threePart ? "VeskHoopData" : "HoopData") + std::to_string(fileId) + ".xml");
        if (!std::filesystem::exists(file)) return {};
        MMU::CRcPtr<HGD::CHoop> hoop = threePart ? new HGD::CVavaDazo(fileId) : new HGD::CHoop(fileId);
        if (readObject<SERI::CStringBufferReader, SERI::CXMLENV2ObjStreamer>(readFile(file), *hoop.get()) != SERI::IStreamer::kStateGood ||
            !hoop->buildConstraints()) {
            return {};
        }
        if (!threePart || base == 6) return hoop;
        const auto& family = static_cast<const HGD::CVavaDazo&>(*hoop.get());
        return base == 7 ? family.getLowerHoop() : base == 9 ? family.getMiddleHoop() : family.getUpperHoop();
    }

private:
    static MMU::CRcPtr<HGD::CHoop> load(std::uint16_t id)
    {
        ShippedHoopData* self = s_current;
        if (self == nullptr) return {};
        bool withData = false;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_asked.push_back(id);
            withData = self->m_withData;
            auto found = self->m_cache.find(id);
            if (found != self->m_cache.end()) return found->second;
        }
        if (!withData) return {};
        MMU::CRcPtr<HGD::CHoop> hoop = read(id);
        std::lock_guard lock(self->m_mutex);
        self->m_cache[id] = hoop;
        return hoop;
    }

    static inline ShippedHoopData* s_current = nullptr;
    bool m_withData;
    std::mutex m_mutex;
    std::vector<std::uint16_t> m_asked;
    std::map<std::uint16_t, MMU::CRcPtr<HGD::CHoop>> m_cache;
};

}  // namespace testing_support
