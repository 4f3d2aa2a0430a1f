// The notifications the machine sends the PC on its own, each acknowledged by the PC with a
// "Status" frame: "MachineMode" / "MachineModeChange" (the run mode and the embroidery
// module's running flag), "MachineState" (the machine has started) and "ParameterData" (the
// changed parameters the PC watches, each a nested "Parameter" with "Id" and, when they have
// a value, "Min", "Max" and "Value").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PARI {
class CVariant;
class IParameterSet;
}  // namespace PARI

namespace ADX {

class CProxyCommand {
public:
    virtual ~CProxyCommand();
    // Clears the text and writes the notification's content into it.
    virtual void writeContent(std::string& content) const;
};

class CMachineMode : public CProxyCommand {
public:
    CMachineMode(std::int32_t runMode, std::int32_t subMode, bool ebyRunningAllowed, bool isChange)
        : m_isChange(isChange), m_ebyRunningAllowed(ebyRunningAllowed), m_runMode(runMode), m_subMode(subMode)
    {
    }
    void writeContent(std::string& content) const override;
    // "Sewing", "Embroidery", "Service", "Setup", "ProductionTest", "UICalibration",
    // "StitchRegulator" for 0 to 6, else "Unknown".
    static const char* modeName(std::int32_t runMode);
    std::int32_t getSubMode() const { return m_subMode; }

private:
    bool m_isChange;
    bool m_ebyRunningAllowed;
    std::int32_t m_runMode;
    std::int32_t m_subMode;
};

class CMachineState : public CProxyCommand {
public:
    explicit CMachineState(std::int32_t state) : m_state(state) {}
    // "State": "Started" for 0, else "Unknown".
    void writeContent(std::string& content) const override;

private:
    std::int32_t m_state;
};

class CParameterData : public CProxyCommand {
public:
    struct CEntry {
        std::int32_t id;
        std::string maxText;
        std::string minText;
        std::string valueText;
    };

    // One entry per member of the set, in ascending id order.
    explicit CParameterData(const PARI::IParameterSet& parameters);
    void writeContent(std::string& content) const override;
    const std::vector<CEntry>& getEntries() const { return m_entries; }

    // A value as the PC reads it: "true" / "false", a text as it is, a long as "%li " and a
    // float as "%e " (one blank behind), "unsupported" for the other types; "" for none.
    static std::string valueText(const PARI::CVariant* value);

private:
    std::vector<CEntry> m_entries;
};

}  // namespace ADX
