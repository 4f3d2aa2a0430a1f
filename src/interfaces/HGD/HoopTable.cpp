// The hoop table: one slot per plain hoop id and one per three-part family, each built and
// loaded at its first request. The table lock guards the slots only; a load runs outside it,
// and a request for a slot that is loading waits for that load, so every hoop is loaded once.
#include <condition_variable>
#include <mutex>

#include "interfaces/HGD/CHoop.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"

namespace HGD {

namespace {

constexpr const char* kNotFoundText = "Unable to load Hoop Data. Data not found.";

enum class ELoad { Empty, Loading, Loaded, Failed };

struct CSlot {
    MMU::CRcPtr<CHoop> hoop;
    ELoad state = ELoad::Empty;
};

class CHoopTable {
public:
    MMU::CRcPtr<CHoop> get(std::uint16_t hoopId)
    {
        const std::uint16_t base = hoopId % 100;
        const bool threePart = base == 6 || base == 7 || base == 9 || base == 11;
        if (!CHoop::isValidHoopId(hoopId)) return {};
        const std::uint16_t variant = hoopId / 100;
        const std::uint16_t slotId = threePart ? static_cast<std::uint16_t>(variant * 100 + 6) : hoopId;
        CSlot& slot = m_slots[slotIndex(slotId)];

        std::unique_lock lock(m_lock);
        if (slot.state == ELoad::Empty) {
            slot.hoop = threePart ? new CVavaDazo(slotId) : new CHoop(slotId);
            slot.state = ELoad::Loading;
            MMU::CRcPtr<CHoop> loading = slot.hoop;
            lock.unlock();
            const bool loaded = load(*loading.get());
            lock.lock();
            slot.state = loaded ? ELoad::Loaded : ELoad::Failed;
            m_loaded.notify_all();
        } else {
            m_loaded.wait(lock, [&] { return slot.state != ELoad::Loading; });
        }
        if (slot.state == ELoad::Failed) {
            lock.unlock();
            report();
            return {};
        }
        if (!threePart || base == 6) return slot.hoop;
        const auto& family = static_cast<const CVavaDazo&>(*slot.hoop.get());
        return base == 7 ? family.getLowerHoop() : base == 9 ? family.getMiddleHoop() : family.getUpperHoop();
    }

    void reset()
    {
        std::unique_lock lock(m_lock);
        m_loaded.wait(lock, [&] {
            for (const CSlot& slot : m_slots) {
                if (slot.state == ELoad::Loading) return false;
            }
            return true;
        });
        for (CSlot& slot : m_slots) slot = CSlot{};
    }

private:
    // Plain ids 1, 2 and base + 100 x variant; three-part families at their own id.
    static std::size_t slotIndex(std::uint16_t slotId)
    {
        if (slotId == 1) return 0;
        if (slotId == 2) return 1;
        static constexpr std::uint16_t kBases[] = {4, 5, 6, 10, 13, 14, 15};
        std::size_t index = 0;
        for (std::size_t i = 0; i < std::size(kBases); ++i) {
            if (kBases[i] == slotId % 100) index = i;
        }
        return 2 + (slotId / 100) * std::size(kBases) + index;
    }

    static bool load(CHoop& hoop)
    {
        PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
        QEL_ASSERT(persistence != nullptr);
        return persistence->loadObject(hoop) && hoop.buildConstraints();
    }

    static void report()
    {
        EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance();
        QEL_ASSERT(exm != nullptr);
        exm->throwException(new EXMI::CQEL_DataNotFound(kNotFoundText, 1, 1));
    }

    std::mutex m_lock;
    std::condition_variable m_loaded;
    CSlot m_slots[2 + 4 * 7];
};

CHoopTable& table()
{
    static CHoopTable hoops;
    return hoops;
}

[[maybe_unused]] CHoopTable& s_tableAtLoad = table();

}  // namespace

MMU::CRcPtr<CHoop> CHoop::getHoop(std::uint16_t hoopId) { return table().get(hoopId); }

void CHoop::resetTable() { table().reset(); }

}  // namespace HGD
