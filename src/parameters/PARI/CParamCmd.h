// The shared part of the parameter script commands (ParameterCommands.h,
// TransferCommands.h): a command names its parameter by catalogue name ("ParamName"), reads it
// only as the last announced parameter of its id and changes it only by a change request or
// an announcement. The name is looked up exactly; an unknown name leaves the id at -1 and every
// execution fails, with nothing subscribed or sent.
//
// A waiting command (CParamWaitCmd) subscribes its receiver for the id before it looks at the
// last announced value, so an announcement made meanwhile on another thread is not lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/ICmd.h"
#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace SERI {
class ISerContext;
}

namespace PARI {

// The complex attribute of a value ("VARIANT"); VARIANT_TYPE 0 leaves the field null.
void streamVariant(SERI::ISerContext& context, const char* name, MMU::CRcPtr<CVariant>& value);

// The receiver of one parameter message class held by a command: made at the first subscribe
// (in execute, on the session's thread), handing each parameter to a handler of the command.
template <class Msg, class Owner>
class TParamCmdReceiver {
public:
    using Handler = void (Owner::*)(const MMU::CRcPtrConst<CParameter>&);

    TParamCmdReceiver(Owner& owner, Handler handler) : m_owner(owner), m_handler(handler) {}

    // Ids outside the catalogue subscribe nothing.
    void subscribe(std::int32_t id)
    {
        if (!CParamReceiverTable::isTableId(id)) return;
        if (m_receiver == nullptr) m_receiver = std::make_unique<CReceiver>(*this);
        m_receiver->subscribe(id, true);
    }
    void unsubscribe(std::int32_t id)
    {
        if (m_receiver != nullptr && CParamReceiverTable::isTableId(id)) m_receiver->subscribe(id, false);
    }
    // Deletes the receiver (out of every id's list); the next subscribe makes a new one.
    void reset() { m_receiver.reset(); }

private:
    class CReceiver : public TParameterReceiver<Msg> {
    public:
        explicit CReceiver(TParamCmdReceiver& outer) : m_outer(outer) {}
        void receive(const Msg& message) override { (m_outer.m_owner.*m_outer.m_handler)(message.getParameter()); }

    private:
        TParamCmdReceiver& m_outer;
    };

    Owner& m_owner;
    Handler m_handler;
    std::unique_ptr<CReceiver> m_receiver;
};

class CParamCmd : public CMDI::ICmd {
public:
    // The id of the example that the command dictionary shows: "QEL_ACTUAL_MAX_SPEED".
    static constexpr std::int32_t kExampleId = 157;
    static constexpr std::int32_t kExampleValue = 900;

    std::int32_t getParamId() const { return m_id; }
    const std::string& getParamName() const { return m_paramName; }

    // The match rule of the checking commands: a parameter never announced matches only when
    // no value is expected; an expected value must equal the parameter's value (TEMP with
    // fall-back) by type and value; no expected value matches a missing or empty value.
    static bool matchesValue(const CParameter* parameter, const CVariant* expected);
    // Whether the catalogue type is bool, long or float.
    static bool isNumericType(std::uint32_t type);
    // A variable's value as a value of the catalogue type: truncating (0.5 gives false and 0)
    // or through the nearest float (0.5 gives true); null for other types.
    static CVariant* truncatingValue(double number, std::uint32_t type);
    static CVariant* floatFormValue(double number, std::uint32_t type);

protected:
    // The id of m_paramName; "Invalid ParamName: <name>" (level 2) when traced and unknown.
    bool resolveName(bool traced);
    // The reference text "NAME" or "NAME::LAYER" in m_paramName into id and m_layer.
    bool parseReference();
    MMU::CRcPtrConst<CParameter> lastParameter() const { return CMsgPARParameterChanged::getLastParameter(m_id); }
    std::uint32_t catalogueType() const;
    // For the dictionary: the example parameter, with a long 900 as value when given one.
    void setExample(MMU::CRcPtr<CVariant>* value);
    // The session's variables, made when missing.
    CMDI::CCmdSession::CVariableContext& variables() { return *getSession()->getVariableContext(true); }
    // The variable's value; false when the session has no variables or not that one.
    bool readVariable(const std::string& name, double& value);
    // "Invalid ParamName: <name>", then failed.
    void failUnresolved();
    // False, with "Invalid ParamValue for ParamName: <name>" (level 2), for a value that
    // cannot stand for the parameter's catalogue type.
    bool fitsType(const CVariant* value);

    std::string m_paramName;
    std::int32_t m_id = -1;
    std::int32_t m_layer = CParameter::Temp;
};

// A command that waits, by TimeoutMs, until an announcement of its parameter matches.
class CParamWaitCmd : public CParamCmd {
public:
    CParamWaitCmd() : m_announcements(*this, &CParamWaitCmd::onParameterChanged) {}

    void onParameterChanged(const MMU::CRcPtrConst<CParameter>& parameter);

protected:
    virtual bool matches(const CParameter* parameter) = 0;
    // Success at once on a match, failure at once for 0, else waits (at most TimeoutMs when
    // positive).
    void await();

    void onTimeout() override;
    void doTerminate() override;

    std::int32_t m_timeoutMs = 0;

private:
    void ended(bool successful);

    TParamCmdReceiver<CMsgPARParameterChanged, CParamWaitCmd> m_announcements;
};

}  // namespace PARI
