// The script commands that check, compare, change, announce, save and trace parameters
// (the shared rules are in CParamCmd.h):
//
// - CCmdPARCheckParameter: waits (TimeoutMs) until the announced value equals ParamValue.
// - CCmdPARCompareParameter: waits until the announced bool, long or float value compares
//   with TargetValue as Comparison says ("<", "<=", "==", ">", ">=", "!="); a parameter with
//   no such value matches only "!=".
// - CCmdPARCheckChangeParameter: waits for a change request of ParamValue (TimeoutMs 0 or
//   less waits without limit).
// - CCmdPARChangeParameter: requests ParamValue; fails when no owner takes the request.
// - CCmdPARChangeParameterConfirmed: requests ParamValue, then waits for its announcement.
// - CCmdPARParameterChanged: announces ParamValue with ParamMinValue and ParamMaxValue.
// - CCmdPARInRangeVector: whether Value lies in a range of the vector parameter named by
//   Parameter (a reference text): boundaries alternately open and close ranges.
// - CCmdPARPushPopParameter: saves the announced parameter in the session (Push), or
//   requests the oldest saved one of the id back.
// - CCmdPARSendParamSet: loads the stored parameter set Name and announces its members.
// - CCmdPARTraceParameter: traces and outputs Text1 and Text2 with up to two values.
//
// Names are resolved when the script is read ("Invalid ParamName: ..." then); an unknown
// name fails every execution. Announced values must fit the catalogue type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TraceCommands.h"
#include "parameters/PARI/CParamCmd.h"
#include "parameters/PARI/CParamInfo.h"

namespace PARI {

// A command whose name is looked up, with its trace line, when the script is read.
class CNamedParamCmd : public CParamCmd {
public:
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
};

class CNamedParamWaitCmd : public CParamWaitCmd {
public:
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
};

class CCmdPARCheckParameter : public CMDI::TCmd<CCmdPARCheckParameter, CNamedParamWaitCmd> {
    QEL_COMMAND(CCmdPARCheckParameter);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void makeExample() override { setExample(&m_value); }

private:
    bool matches(const CParameter* parameter) override { return matchesValue(parameter, m_value.get()); }

    MMU::CRcPtr<CVariant> m_value;
};

class CCmdPARCompareParameter : public CMDI::TCmd<CCmdPARCompareParameter, CNamedParamWaitCmd> {
    QEL_COMMAND(CCmdPARCompareParameter);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void makeExample() override { setExample(nullptr); }

private:
    bool matches(const CParameter* parameter) override;

    std::string m_comparison;
    float m_target = 0.0f;
};

class CCmdPARCheckChangeParameter : public CMDI::TCmd<CCmdPARCheckChangeParameter, CNamedParamCmd> {
    QEL_COMMAND(CCmdPARCheckChangeParameter);

    CCmdPARCheckChangeParameter() : m_requests(*this, &CCmdPARCheckChangeParameter::onChangeRequest) {}

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void onTimeout() override;
    void doTerminate() override { m_requests.unsubscribe(m_id); }
    void makeExample() override { setExample(&m_value); }
    void onChangeRequest(const MMU::CRcPtrConst<CParameter>& parameter);

private:
    std::int32_t m_timeoutMs = 0;
    MMU::CRcPtr<CVariant> m_value;
    TParamCmdReceiver<CMsgPARChangeParameter, CCmdPARCheckChangeParameter> m_requests;
};

class CCmdPARChangeParameter : public CMDI::TCmd<CCmdPARChangeParameter, CNamedParamCmd>,
                               public CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_COMMAND(CCmdPARChangeParameter);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void makeExample() override { setExample(&m_value); }

private:
    MMU::CRcPtr<CVariant> m_value;
};

// The expected value stays the command's across runs.
class CCmdPARChangeParameterConfirmed : public CMDI::TCmd<CCmdPARChangeParameterConfirmed, CNamedParamWaitCmd>,
                                        public CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_COMMAND(CCmdPARChangeParameterConfirmed);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    // The name of its id: "UNDEF".
    void makeExample() override { m_paramName = CParamInfo::getName(m_id); }

private:
    bool matches(const CParameter* parameter) override { return matchesValue(parameter, m_value.get()); }

    MMU::CRcPtr<CVariant> m_value;
};

class CCmdPARParameterChanged : public CMDI::TCmd<CCmdPARParameterChanged, CNamedParamCmd>,
                                public CMsgPARParameterChanged::CMsgPARParameterChangedSender {
    QEL_COMMAND(CCmdPARParameterChanged);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void makeExample() override { setExample(&m_value); }

private:
    MMU::CRcPtr<CVariant> m_value;
    MMU::CRcPtr<CVariant> m_min;
    MMU::CRcPtr<CVariant> m_max;
};

class CCmdPARInRangeVector : public CMDI::TCmd<CCmdPARInRangeVector, CParamCmd> {
    QEL_COMMAND(CCmdPARInRangeVector);

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    void doPrepare() override { parseReference(); }
    void execute() override;

    // Whether the value lies in a range of the boundaries (in stored order, alternately
    // opening and closing) or within the tolerance of a boundary.
    static bool isInRange(const std::vector<double>& boundaries, double value, double tolerance);

private:
    double m_value = 0.0;
    double m_tolerance = 0.0;
};

class CCmdPARPushPopParameter : public CMDI::TCmd<CCmdPARPushPopParameter, CNamedParamCmd> {
    QEL_COMMAND(CCmdPARPushPopParameter);

    // The parameters saved in a session, oldest first; empty entries for parameters never
    // announced.
    class CContext : public CMDI::ICmdContext, public CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        void push(std::int32_t id);
        // Requests the oldest saved parameter of the id and drops it; false when none is saved.
        bool pop(std::int32_t id);

    private:
        std::vector<MMU::CRcPtrConst<CParameter>> m_saved;
    };

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void makeExample() override { setExample(nullptr); }
    // Made and added on first use; null without a session.
    CContext* getContext();

private:
    bool m_push = true;
};

class CCmdPARSendParamSet : public CMDI::TCmd<CCmdPARSendParamSet>,
                            public CMsgPARParameterChanged::CMsgPARParameterChangedSender {
    QEL_COMMAND(CCmdPARSendParamSet);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_name;
};

class CCmdPARTraceParameter : public CMDI::TCmd<CCmdPARTraceParameter, CMDI::CTraceOutputCmd> {
    QEL_COMMAND(CCmdPARTraceParameter);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    // The text of the announced value of the name: empty for "UNDEF", an unknown name (traced)
    // or no value; a long times the whole part of the factor ("%d"), a float times the factor
    // ("%.2f"), true or false, else the value's text.
    std::string formatParameter(const std::string& name, float factor);

private:
    std::string m_text1;
    std::string m_paramName1;
    float m_factor1 = 1.0f;
    std::string m_text2;
    std::string m_paramName2;
    float m_factor2 = 1.0f;
};

}  // namespace PARI
