// The mode-change white list, the stored object "ModeChangeWhiteList": for each run mode a
// change may start from (the map key), the run modes it may lead into ("ToModes", non-zero at
// the target's index). The mode controller must be able to load it at start-up, but it admits
// every change: the entries are not consulted.
//
//     <ModeChangeWhiteList ID="1" VERSION="0"><WhiteMap>
//       <e><Key>0 </Key><Value v="CWhiteListEntry" ID="0" VERSION="0"><ToModes><e>1 </e>...
//
// A map element of another class than "CWhiteListEntry" makes the load fail with an Error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace MAC {

class CWhiteListEntry : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CWhiteListEntry";

    CWhiteListEntry() = default;
    explicit CWhiteListEntry(std::vector<std::uint16_t> toModes) : m_toModes(std::move(toModes)) {}

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    void serialize(SERI::ISerContext& context) override;

    // Whether the value at the target's index is not 0; an index beyond the values is a failed
    // check.
    bool permits(std::uint16_t targetRunMode) const;
    const std::vector<std::uint16_t>& getToModes() const { return m_toModes; }

private:
    std::uint16_t m_objectId = 0;
    std::vector<std::uint16_t> m_toModes;
};

class CModeChangeRestrictor : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kClassName = "ModeChangeWhiteList";

    CModeChangeRestrictor() = default;
    ~CModeChangeRestrictor() override;
    CModeChangeRestrictor(const CModeChangeRestrictor&) = delete;
    CModeChangeRestrictor& operator=(const CModeChangeRestrictor&) = delete;

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    void serialize(SERI::ISerContext& context) override;
    // A new entry for "CWhiteListEntry"; none, with an Error, for any other class.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Whether the persistence manager exists (asking records the relation).
    bool resolveRelations();
    // Loads the stored white list; false when it is missing, does not read or holds an element
    // of an unknown class.
    bool load();
    // Every change is admitted.
    bool isAllowed(std::int32_t fromRunMode, std::int32_t toRunMode) const;

    // The entry of a starting run mode, or null.
    const CWhiteListEntry* find(std::uint16_t fromRunMode) const;
    std::size_t size() const { return m_entries.size(); }

private:
    void clear();

    std::uint16_t m_objectId = 1;
    std::map<std::uint16_t, CWhiteListEntry*> m_entries;
    bool m_unknownClassRead = false;
};

}  // namespace MAC
