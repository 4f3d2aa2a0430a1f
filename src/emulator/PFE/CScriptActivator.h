// Couples the emulated hardware to command scripts: a list of activations, each of which
// watches one digital input and starts a command script whenever the input changes to a given
// value. The emulator's subsystem manager makes the one activator; its configuration step
// reads nothing, so in this system the list stays empty. The classes work all the same.
//
// Stored forms: the activator "PFE_ScriptActivator" with the collection "ScriptActivations" of
// activations "PFE_ScriptActivation", each with "PointId" (text), "Value" (unsigned long) and
// "ScriptName" (text, "archive|member"), all mandatory.
//
// An activation is a reactive object on the thread that makes it (a worker thread). start
// (evPFEStart) looks the input and the script up the first time, takes the input's value as
// the last one and polls it every 200 ms; every change of the input to "Value" starts the
// script anew (a change that comes and goes between two polls is not seen); stop (evPFEStop)
// ends the polling. A point that is not a digital input, or a script that cannot be loaded,
// is reported on "PFE" as a Warning; the activation then starts nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/OXF/OMTableReactive.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace CMDI {
class CCmdExecuter;
}

namespace IOPI {
class IDigitalInput;
}

namespace PFE {

class CScriptActivator : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    class CScriptActivation;
    static constexpr const char* kTypeName = "PFE_ScriptActivator";

    CScriptActivator() = default;
    // Deletes the activations.
    ~CScriptActivator() override;
    CScriptActivator(const CScriptActivator&) = delete;
    CScriptActivator& operator=(const CScriptActivator&) = delete;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Reads nothing and succeeds.
    bool readConfiguration();
    // A new activation for "PFE_ScriptActivation"; any other name is refused (an Error line).
    SERI::IComplexType* create(const std::string& typeName) override;

    const std::vector<CScriptActivation*>& getActivations() const { return m_activations; }

private:
    std::uint16_t m_objectId = 1;
    std::vector<CScriptActivation*> m_activations;
};

class CScriptActivator::CScriptActivation : public OXF::OMTableReactive<CScriptActivator::CScriptActivation>,
                                             public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "PFE_ScriptActivation";
    static constexpr std::int32_t kPollMs = 200;
    enum State { kRoot, kIdle, kObserving };

    // On a worker thread known to the thread manager (else a failed check); rests in idle.
    CScriptActivation();
    CScriptActivation(std::string pointId, std::uint32_t value, std::string scriptName);
    ~CScriptActivation() override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    void start();
    void stop();
    bool isObserving() const;

    const std::string& getPointId() const { return m_pointId; }
    std::uint32_t getValue() const { return m_value; }
    const std::string& getScriptName() const { return m_scriptName; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The statechart's actions.
    void schedulePoll();
    void cancelPoll();
    void connect();
    void poll();

    std::uint16_t m_objectId = 1;
    std::string m_pointId;
    std::uint32_t m_value = 0;
    std::string m_scriptName;
    IOPI::IDigitalInput* m_input = nullptr;
    std::int32_t m_lastValue = 0;
    CMDI::CCmdExecuter* m_executer = nullptr;
    bool m_connected = false;
    OXF::IOxfTimeout* m_pollTimeout = nullptr;
};

}  // namespace PFE
