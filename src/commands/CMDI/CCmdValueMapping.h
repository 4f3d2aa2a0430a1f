// Named tables that map numbers to numbers. CCmdValueMapping defines one for its session
// when it executes ("Name", "Type" without effect, then its entries), until it is
// terminated; CCmdMapVariableValues looks the table "MappingName" up at each execution and
// sets "Variable2" to the entry for the value of "Variable1" (exact key).
//
// The entries follow the declared attributes in the command's element:
//
//     <Element TYPE="CCmdValueMapping"><Name>"gear"</Name><Type>0</Type>
//       <Size>2</Size><Key>1</Key><Value>10</Value><Key>2</Key><Value>20</Value></Element>
//
// A repeated key keeps the last value read; they are written in ascending key order.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdValueMapping : public TCmd<CCmdValueMapping> {
    QEL_COMMAND(CCmdValueMapping);

    // The mappings of a session by name; not owned (each belongs to its script).
    class CValueMappingContext : public ICmdContext {
    public:
        CCmdValueMapping* getMapping(const std::string& name) const;
        // add: registers the mapping under its name, replacing another; else removes the
        // registration of its name, whichever mapping holds it.
        void setMapping(CCmdValueMapping& mapping, bool add);
        // Removes the registration of the name only when it is this mapping.
        void forget(CCmdValueMapping& mapping);

    private:
        std::map<std::string, CCmdValueMapping*> m_mappings;
    };

    // Entries read beyond this many are dropped (traced).
    static constexpr std::int32_t maxEntries = 10000;

    // Leaves its session's table when it is destroyed while registered.
    ~CCmdValueMapping() override;

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void doTerminate() override;

    const std::string& getMappingName() const { return m_name; }
    // The value of exactly that key.
    bool mapValue(double key, double& value) const;
    void setEntry(double key, double value) { m_entries[key] = value; }

private:
    void streamEntries(SERI::ISerContext& context);
    CValueMappingContext& context() const;

    std::string m_name;
    std::int32_t m_type = 0;
    std::map<double, double> m_entries;
    bool m_reading = false;
};

class CCmdMapVariableValues : public TCmd<CCmdMapVariableValues> {
    QEL_COMMAND(CCmdMapVariableValues);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_mappingName;
    std::string m_variable1;
    std::string m_variable2;
};

}  // namespace CMDI
