// The key-code map, the stored object "VFM::CKeyCodeMap": which keys (the key codes of
// CMsgKICKeyStateChanged) make up each virtual function (the numbers the display, the speed
// sensor and scripts use for machine functions), whether it fires on the press or on the
// release, its priority and the functions it excludes. One map per process, loaded at its first
// use and read-only from then on; the entries are kept sorted by virtual-function code (entries
// of one code in their stored order).
//
//     <VFM::CKeyCodeMap ID="1" VERSION="0"><Entries>
//       <Element v="KeyCodeMapEntry" ID="0" VERSION="0"><Priority>0 </Priority>
//         <ActivationOnPressed>1 </ActivationOnPressed><KeyCode><e>8 </e></KeyCode>
//         <VirtualFunctionCode>32 </VirtualFunctionCode><XOR_Functions></XOR_Functions></Element>
//
// A map that is missing or does not read leaves the map empty; an element of another class
// than "KeyCodeMapEntry" counts as a map that does not read (an Error on "VFM").
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace VFM {

class CKeyCodeMapEntry : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "KeyCodeMapEntry";

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}
    void serialize(SERI::ISerContext& context) override;

    std::uint16_t getVirtualFunctionCode() const { return m_virtualFunctionCode; }
    // 0: always told; above 0: takes part in the exclusion, the higher number wins.
    std::uint16_t getPriority() const { return m_priority; }
    bool isActivationOnPressed() const { return m_activationOnPressed; }
    const std::vector<std::uint16_t>& getKeyCodes() const { return m_keyCodes; }
    const std::vector<std::uint16_t>& getXorFunctions() const { return m_xorFunctions; }

private:
    std::uint16_t m_priority = 0;
    bool m_activationOnPressed = false;
    std::vector<std::uint16_t> m_keyCodes;
    std::uint16_t m_virtualFunctionCode = 0;
    std::vector<std::uint16_t> m_xorFunctions;
};

class CKeyCodeMap : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kClassName = "VFM::CKeyCodeMap";

    // The map, made and loaded through the persistence manager at the first call (once, also
    // when several threads ask at once; not from the persistence thread).
    static CKeyCodeMap& getInstance();
    // Deletes the map; nothing without one. The next getInstance loads a new one.
    static void destroyInstance();

    ~CKeyCodeMap() override;
    CKeyCodeMap(const CKeyCodeMap&) = delete;
    CKeyCodeMap& operator=(const CKeyCodeMap&) = delete;

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    void serialize(SERI::ISerContext& context) override;
    // A new entry for "KeyCodeMapEntry"; none, with an Error, for any other class.
    SERI::IComplexType* create(const std::string& typeName) override;

    // The entry of the code met by a binary search (one of several of that code), or null.
    const CKeyCodeMapEntry* findEntry(std::uint16_t virtualFunctionCode) const;
    // Whether an entry of the code lists the key.
    bool hasKeyCode(std::uint16_t virtualFunctionCode, std::uint16_t keyCode) const;
    const std::vector<CKeyCodeMapEntry*>& getEntries() const { return m_entries; }

private:
    CKeyCodeMap() = default;
    // Loads the stored map and sorts it; empty when it does not load.
    void load();
    void clear();

    std::uint16_t m_objectId = 1;
    std::vector<CKeyCodeMapEntry*> m_entries;
    bool m_unknownClassRead = false;
};

}  // namespace VFM
