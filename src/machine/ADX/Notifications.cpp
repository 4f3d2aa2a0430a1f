/*
 * Turns the machine's mode, start state and parameters into the content text of the notifications
 * for the PC. Each notification class copies what it needs when constructed, and writeContent
 * builds the text from that copy with CBody and makeContent. CParameterData turns the values into
 * text with valueText already in its constructor, so writing the content does not go back to the
 * parameter set.
 */
#include "machine/ADX/Notifications.h"

#include <cinttypes>
#include <cstdio>

#include "machine/ADX/AdxContent.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/IParameterSet.h"

namespace ADX {

CProxyCommand::~CProxyCommand() = default;

void CProxyCommand::writeContent(std::string& content) const
{
    content.clear();
}

const char* CMachineMode::modeName(std::int32_t runMode)
{
    switch (runMode) {
    case 0: return "Sewing";
    case 1: return "Embroidery";
    case 2: return "Service";
    case 3: return "Setup";
    case 4: return "ProductionTest";
    case 5: return "UICalibration";
    case 6: return "StitchRegulator";
    default: return "Unknown";
    }
}

// The sub mode is kept for getSubMode and is not part of the content.
void CMachineMode::writeContent(std::string& content) const
{
    content = makeContent(m_isChange ? "MachineModeChange" : "MachineMode",
                          CBody().text("Mode", modeName(m_runMode)).boolean("EbyRunningAllowed", m_ebyRunningAllowed));
}

void CMachineState::writeContent(std::string& content) const
{
    content = makeContent("MachineState", CBody().text("State", m_state == 0 ? "Started" : "Unknown"));
}

std::string CParameterData::valueText(const PARI::CVariant* value)
{
    // Null and empty both give "", which writeContent takes as no item. Long 42 becomes "42 " and
    // float 1.5 becomes "1.500000e+00 "; both forms stay far below the 64 bytes of the buffer.
    if (value == nullptr || value->isEmpty()) return "";
    char buffer[64];
    switch (value->getType()) {
    case PARI::CVariant::Bool: return value->getBool() ? "true" : "false";
    case PARI::CVariant::String: return value->getString();
    case PARI::CVariant::Long:
        std::snprintf(buffer, sizeof buffer, "%" PRId32 " ", value->getLong());
        return buffer;
    case PARI::CVariant::Float:
        std::snprintf(buffer, sizeof buffer, "%e ", static_cast<double>(value->getFloat()));
        return buffer;
    default: return "unsupported";
    }
}

CParameterData::CParameterData(const PARI::IParameterSet& parameters)
{
    PARI::IParameterSet::CIterator it;
    parameters.begin(it);
    while (parameters.isValid(it)) {
        const MMU::CRcPtrConst<PARI::CParameter> parameter = parameters.getAt(it);
        if (parameter.isNull()) continue;
        // The order is that of CEntry's fields, maximum before minimum; both are strings, so a
        // swap would compile and exchange "Min" and "Max".
        m_entries.push_back({parameter->getId(), valueText(parameter->getMax()), valueText(parameter->getMin()),
                             valueText(parameter->getValue(PARI::CParameter::Temp, true))});
    }
}

void CParameterData::writeContent(std::string& content) const
{
    CBody body;
    for (const CEntry& entry : m_entries) {
        CBody parameter;
        parameter.integer("Id", entry.id);
        // An empty text leaves its item out, so a parameter without limits sends just "Id" and
        // "Value".
        if (!entry.minText.empty()) parameter.text("Min", entry.minText);
        if (!entry.maxText.empty()) parameter.text("Max", entry.maxText);
        if (!entry.valueText.empty()) parameter.text("Value", entry.valueText);
        body.nested("Parameter", parameter);
    }
    content = makeContent("ParameterData", body);
}

}  // namespace ADX
