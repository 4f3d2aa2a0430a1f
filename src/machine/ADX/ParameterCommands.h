// The two parameter commands: "ParameterRequest" starts ("Action" "notify") or ends
// ("remove") the watching of the parameter "ParameterId"; while it is watched, each change
// reaches the PC in a "ParameterData" notification. "ChangeParameter" asks for the parameter
// "Id" to take "Value" (a text in the form of the parameter's type). Both answer at once
// with a status: "Message" 1 for a missing or unknown action, 5 for an id that is not 4
// bytes, 6 for an id outside the parameter table (0 to 706) to watch. A change of an id the
// catalogue does not know, or of a vector or byte-array parameter, sends nothing and answers
// true.
#pragma once

#include "machine/ADX/CCmdBase.h"

namespace ADX {

class CADXMsgBusClient;

class CCmdParameterRequest : public CCmdBase {
public:
    enum EAction { kNone = 0, kNotify = 1, kRemove = 2 };

    CCmdParameterRequest(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient);

    bool execute() override;
    const char* getName() const override { return "ParameterRequest"; }
    std::string getReply() override;
    bool isAsynchronous() const override { return false; }

private:
    std::int32_t m_action = kNone;
    bool m_valid = false;
    std::int32_t m_parameterId = 0;
    bool m_executed = false;
    CADXMsgBusClient* m_busClient;
};

class CCmdChangeParameter : public CCmdBase {
public:
    CCmdChangeParameter(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient);

    bool execute() override;
    const char* getName() const override { return "ChangeParameter"; }
    std::string getReply() override;
    bool isAsynchronous() const override { return false; }

private:
    bool m_valid = false;
    std::int32_t m_parameterId = 0;
    std::string m_valueText;
    bool m_executed = false;
    CADXMsgBusClient* m_busClient;
};

}  // namespace ADX
