/*
 * Loads the stored table of virtual functions and looks entries up by function code. getInstance
 * builds the map, fills it through load and only then publishes it, so readers need no lock
 * afterwards. While the object is read, the map acts as the factory for its own elements and owns
 * the entries it makes. load also sorts them, which findEntry relies on.
 */
#include "machine/VFM/CKeyCodeMap.h"

#include <algorithm>
#include <mutex>

#include "framework/TCSI/Assertion.h"
#include "machine/VFM/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace VFM {

namespace {

using TCSI::Category::Default;

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<CKeyCodeMap*> s_instance{nullptr};

}  // namespace

void CKeyCodeMapEntry::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Priority", m_priority);
    SERI::stream(context, "ActivationOnPressed", m_activationOnPressed);
    SERI::stream(context, "KeyCode", m_keyCodes);
    SERI::stream(context, "VirtualFunctionCode", m_virtualFunctionCode);
    SERI::stream(context, "XOR_Functions", m_xorFunctions);
}

CKeyCodeMap& CKeyCodeMap::getInstance()
{
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the loaded and sorted entries.
    if (CKeyCodeMap* map = s_instance.load(std::memory_order_acquire)) return *map;
    std::lock_guard lock(instanceMutex());
    // Another thread may have loaded the map while this one waited for the lock.
    if (CKeyCodeMap* map = s_instance.load(std::memory_order_acquire)) return *map;
    auto* map = new CKeyCodeMap;
    map->load();
    s_instance.store(map, std::memory_order_release);
    return *map;
}

void CKeyCodeMap::destroyInstance()
{
    std::lock_guard lock(instanceMutex());
    // References and entry pointers handed out earlier dangle after this, including the entries
    // that delegators refer to, so their users have to be gone first.
    delete s_instance.exchange(nullptr);
}

CKeyCodeMap::~CKeyCodeMap()
{
    clear();
}

void CKeyCodeMap::clear()
{
    for (CKeyCodeMapEntry* entry : m_entries) delete entry;
    m_entries.clear();
}

void CKeyCodeMap::serialize(SERI::ISerContext& context)
{
    // Passing the map itself makes the stream call create for the elements.
    SERI::stream(context, "Entries", m_entries, *this);
}

SERI::IComplexType* CKeyCodeMap::create(const std::string& typeName)
{
    if (typeName == CKeyCodeMapEntry::kClassName) return new CKeyCodeMapEntry;
    QEL_TRACE(VFM::traceChannel(), TCSI::Level::Error, Default, "VFM::CKeyCodeMap: unknown element class '", typeName,
              "'");
    // Remembered because load must reject the whole map even when loadObject reports success.
    m_unknownClassRead = true;
    return nullptr;
}

void CKeyCodeMap::load()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool loaded = persistence != nullptr && persistence->loadObject(*this);
    if (!loaded || m_unknownClassRead) {
        QEL_TRACE(VFM::traceChannel(), m_unknownClassRead ? TCSI::Level::Error : TCSI::Level::Warning, Default,
                  "VFM::CKeyCodeMap not loaded: no key maps to a virtual function");
        // Drops entries read before the failure, so a partly read map is never used.
        clear();
        return;
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const CKeyCodeMapEntry* a, const CKeyCodeMapEntry* b) {
        return a->getVirtualFunctionCode() < b->getVirtualFunctionCode();
    });
}

const CKeyCodeMapEntry* CKeyCodeMap::findEntry(std::uint16_t virtualFunctionCode) const
{
    std::int32_t lo = 0;
    // Signed on purpose: an empty map gives -1 and the loop is skipped.
    std::int32_t hi = static_cast<std::int32_t>(m_entries.size()) - 1;
    while (hi >= lo) {
        // Among codes 10, 32, 33 and 40, a search for 33 tries position 1, moves lo to 2 and finds
        // it there. With three entries of one code and no others, the middle one is returned.
        const std::int32_t mid = (lo + hi) / 2;
        const std::uint16_t code = m_entries[mid]->getVirtualFunctionCode();
        if (code < virtualFunctionCode) {
            lo = mid + 1;
        } else if (virtualFunctionCode < code) {
            hi = mid - 1;
        } else {
            return m_entries[mid];
        }
    }
    return nullptr;
}

bool CKeyCodeMap::hasKeyCode(std::uint16_t virtualFunctionCode, std::uint16_t keyCode) const
{
    // Goes through all entries because several may share a code, and findEntry would return just
    // one of them.
    for (const CKeyCodeMapEntry* entry : m_entries) {
        if (entry->getVirtualFunctionCode() != virtualFunctionCode) continue;
        const std::vector<std::uint16_t>& keys = entry->getKeyCodes();
        if (std::find(keys.begin(), keys.end(), keyCode) != keys.end()) return true;
    }
    return false;
}

}  // namespace VFM
