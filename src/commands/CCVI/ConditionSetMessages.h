// The messages about condition sets, each carrying the set's name as "ConditionName": a
// one-shot check (CMsgCCVCheckConditionSet), a check that keeps the set asserted
// (CMsgCCVCheckAndAssertConditionSet) until the same thread withdraws it
// (CMsgCCVIgnoreConditionSet), the condition manager's answer (CMsgCCVConditionSetResult) and
// the user's cancellation of a set (CMsgCCVConditionSetUserCancelled). "Query" travels unread.
//
//     CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetSender checks;   // on a worker
//     checks.send(std::string("USC_Default"), false);
#pragma once

#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace CCVI {

// The frame of the set messages: the set's name.
template <class T>
class TConditionSetMessage : public MSGI::TMessage<T> {
public:
    const std::string& getConditionName() const { return m_conditionName; }
    void serialize(SERI::ISerContext& context) override { SERI::stream(context, "ConditionName", m_conditionName); }

protected:
    TConditionSetMessage() = default;
    explicit TConditionSetMessage(std::string name) : m_conditionName(std::move(name)) {}

private:
    std::string m_conditionName;
};

// The frame of the two check requests: the name and the optional "Query" (default false).
template <class T>
class TConditionSetRequest : public TConditionSetMessage<T> {
public:
    bool getQuery() const { return m_query; }
    void serialize(SERI::ISerContext& context) override
    {
        TConditionSetMessage<T>::serialize(context);
        SERI::streamOptional(context, "Query", m_query, false);
    }

protected:
    TConditionSetRequest() = default;
    TConditionSetRequest(std::string name, bool query) : TConditionSetMessage<T>(std::move(name)), m_query(query) {}

private:
    bool m_query = false;
};

class CMsgCCVConditionSetResult : public TConditionSetMessage<CMsgCCVConditionSetResult> {
    QEL_MESSAGE(CMsgCCVConditionSetResult);

    CMsgCCVConditionSetResult() = default;
    CMsgCCVConditionSetResult(std::string name, bool ok) : TConditionSetMessage(std::move(name)), m_ok(ok) {}
    bool getOk() const { return m_ok; }
    void serialize(SERI::ISerContext& context) override
    {
        TConditionSetMessage::serialize(context);
        SERI::stream(context, "Ok", m_ok);
    }

private:
    bool m_ok = false;
};

class CMsgCCVCheckConditionSet : public TConditionSetRequest<CMsgCCVCheckConditionSet> {
    QEL_MESSAGE(CMsgCCVCheckConditionSet);

    CMsgCCVCheckConditionSet() = default;
    CMsgCCVCheckConditionSet(std::string name, bool query) : TConditionSetRequest(std::move(name), query) {}
};

class CMsgCCVCheckAndAssertConditionSet : public TConditionSetRequest<CMsgCCVCheckAndAssertConditionSet> {
    QEL_MESSAGE(CMsgCCVCheckAndAssertConditionSet);

    CMsgCCVCheckAndAssertConditionSet() = default;
    CMsgCCVCheckAndAssertConditionSet(std::string name, bool query) : TConditionSetRequest(std::move(name), query) {}
};

class CMsgCCVIgnoreConditionSet : public TConditionSetMessage<CMsgCCVIgnoreConditionSet> {
    QEL_MESSAGE(CMsgCCVIgnoreConditionSet);

    CMsgCCVIgnoreConditionSet() = default;
    explicit CMsgCCVIgnoreConditionSet(std::string name) : TConditionSetMessage(std::move(name)) {}
};

class CMsgCCVConditionSetUserCancelled : public TConditionSetMessage<CMsgCCVConditionSetUserCancelled> {
    QEL_MESSAGE(CMsgCCVConditionSetUserCancelled);

    CMsgCCVConditionSetUserCancelled() = default;
    explicit CMsgCCVConditionSetUserCancelled(std::string name) : TConditionSetMessage(std::move(name)) {}
};

}  // namespace CCVI
