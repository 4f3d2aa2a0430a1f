// The script commands that move values between parameters and session variables (the shared
// rules are in CParamCmd.h). A parameter value becomes a variable by its double; a variable
// becomes a value of the parameter's catalogue type truncated (0.5 gives false) or through the
// nearest float (0.5 gives true), as each command says:
//
// - CCmdPARParameterToVariable: the announced value of ParamName (a reference text, so
//   "NAME::USER" reads USER with fall-back) into Variable; with UpdatePermanently every later
//   announcement too, until the command is terminated.
// - CCmdPARChangeParameterRequestToVariable: every later change request's value into
//   Variable.
// - CCmdPARCheckParameterToVariable: Variable is 1.0 while the announced value equals
//   ParamValue, else 0.0, until terminated.
// - CCmdPARVariableToParameter: requests Variable (truncated).
// - CCmdPARVariableToParameterConfirmed: requests Variable (float form) and waits until it is
//   announced.
// - CCmdPARVariableToParameterChanged: announces Variable (truncated) with the minimum
//   VariableMin and the maximum VariableMax; with VariableDefault as DEFAULT and the value as
//   TEMP clamped into the range.
// - CCmdPARTextToParameterChanged: announces Text for a text parameter, with each word that
//   names a variable replaced by its value ("%.4f"); every word is followed by one blank.
// - CCmdPARVariableToTraceParameter: samples Variable from the script's reset (each change,
//   or every SampleTimeMs) and announces the last Size samples as a double vector; Size -1
//   forgets them after each announcement, 0 keeps all. Sampling ends when the command is
//   terminated (the end of its script) or destroyed; a running timer is never started again.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CVariableObserver.h"
#include "commands/CMDI/CommandClass.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CParamCmd.h"

namespace PARI {

// A command whose name is looked up, without a trace line, when the script is read.
class CQuietParamCmd : public CParamCmd {
public:
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
};

class CCmdPARParameterToVariable : public CMDI::TCmd<CCmdPARParameterToVariable, CParamCmd> {
    QEL_COMMAND(CCmdPARParameterToVariable);

    CCmdPARParameterToVariable() : m_announcements(*this, &CCmdPARParameterToVariable::onParameterChanged) {}

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void doTerminate() override { m_announcements.reset(); }
    void onParameterChanged(const MMU::CRcPtrConst<CParameter>& parameter);

private:
    // The parameter's bool, long or float value at the layer (with fall-back) as a double.
    bool valueOf(const CParameter* parameter, double& value) const;

    std::string m_variable;
    bool m_updatePermanently = false;
    TParamCmdReceiver<CMsgPARParameterChanged, CCmdPARParameterToVariable> m_announcements;
};

class CCmdPARChangeParameterRequestToVariable : public CMDI::TCmd<CCmdPARChangeParameterRequestToVariable, CParamCmd> {
    QEL_COMMAND(CCmdPARChangeParameterRequestToVariable);

    CCmdPARChangeParameterRequestToVariable()
        : m_requests(*this, &CCmdPARChangeParameterRequestToVariable::onChangeRequest)
    {
    }

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void doTerminate() override { m_requests.reset(); }
    void onChangeRequest(const MMU::CRcPtrConst<CParameter>& parameter);

private:
    std::string m_variable;
    TParamCmdReceiver<CMsgPARChangeParameter, CCmdPARChangeParameterRequestToVariable> m_requests;
};

class CCmdPARCheckParameterToVariable : public CMDI::TCmd<CCmdPARCheckParameterToVariable, CParamCmd> {
    QEL_COMMAND(CCmdPARCheckParameterToVariable);

    CCmdPARCheckParameterToVariable()
        : m_announcements(*this, &CCmdPARCheckParameterToVariable::onParameterChanged)
    {
    }

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void doTerminate() override { m_announcements.unsubscribe(m_id); }
    void makeExample() override { setExample(&m_value); }
    void onParameterChanged(const MMU::CRcPtrConst<CParameter>& parameter);

private:
    MMU::CRcPtr<CVariant> m_value;
    std::string m_variable;
    TParamCmdReceiver<CMsgPARParameterChanged, CCmdPARCheckParameterToVariable> m_announcements;
};

class CCmdPARVariableToParameter : public CMDI::TCmd<CCmdPARVariableToParameter, CQuietParamCmd>,
                                   public CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_COMMAND(CCmdPARVariableToParameter);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_variable;
};

class CCmdPARVariableToParameterConfirmed : public CMDI::TCmd<CCmdPARVariableToParameterConfirmed, CParamWaitCmd>,
                                            public CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_COMMAND(CCmdPARVariableToParameterConfirmed);

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    bool matches(const CParameter* parameter) override { return matchesValue(parameter, m_expected.get()); }

    std::string m_variable;
    // Made from the variable at each execution.
    MMU::CRcPtr<CVariant> m_expected;
};

class CCmdPARVariableToParameterChanged : public CMDI::TCmd<CCmdPARVariableToParameterChanged, CQuietParamCmd>,
                                          public CMsgPARParameterChanged::CMsgPARParameterChangedSender {
    QEL_COMMAND(CCmdPARVariableToParameterChanged);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    // The variable's value in the truncating form of the type; none (traced) for a type
    // that is not bool, long or float.
    CVariant* makeValue(double number, std::uint32_t type);

private:
    // makeValue of the named variable, when it exists.
    CVariant* valueOfVariable(const std::string& name, std::uint32_t type);

    std::string m_variable;
    std::string m_variableDefault;
    std::string m_variableMin;
    std::string m_variableMax;
};

class CCmdPARTextToParameterChanged : public CMDI::TCmd<CCmdPARTextToParameterChanged, CParamCmd>,
                                      public CMsgPARParameterChanged::CMsgPARParameterChangedSender {
    QEL_COMMAND(CCmdPARTextToParameterChanged);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    // The text with the words that name variables replaced; unchanged without variables.
    static std::string substitute(const std::string& text, const CMDI::CCmdSession::CVariableContext* variables);

private:
    std::string m_text;
};

class CCmdPARVariableToTraceParameter : public CMDI::TCmd<CCmdPARVariableToTraceParameter, CQuietParamCmd>,
                                        public CMDI::CVariableObserver,
                                        public CMsgPARParameterChanged::CMsgPARParameterChangedSender {
    QEL_COMMAND(CCmdPARVariableToTraceParameter);

    // Periods from 655,360 ms on are refused.
    static constexpr std::int32_t kLongestSampleTimeMs = 655350;

    CCmdPARVariableToTraceParameter();
    ~CCmdPARVariableToTraceParameter() override;

    void serialize(SERI::ISerContext& context) override;
    // Starts the sampling (once: a running timer or observation goes on).
    void doReset() override;
    void doTerminate() override;
    void execute() override;
    void onVariableChanged(const std::string& name, double value) override;
    void onTimer();
    void addSample(double value);

private:
    class CSampleTimer;

    std::string m_variable;
    std::int32_t m_size = 0;
    std::int32_t m_sampleTimeMs = 0;
    std::deque<double> m_samples;
    CMDI::CCmdSession::CVariableContext* m_store = nullptr;
    std::unique_ptr<CSampleTimer> m_timer;
};

}  // namespace PARI
