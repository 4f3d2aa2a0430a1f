// A named numeric limit that a script imposes ("Set" true) or withdraws ("Set" false): an
// upper limit ("Max" true) or a lower one. The message does not reach the channel's
// subscribers: its delivery is the limit registry CLimitManager, which keeps per name the
// value of every origin (each CMsgCCVLimitSender is one; messages made by the factory share
// the null origin), combines them (the smallest upper, the largest lower limit) and passes a
// change of the effective limit, as the message's "Value", to the observers of the name.
//
//     CCVI::CMsgCCVLimit::CMsgCCVLimitSender limits;
//     limits.send(std::string("SpeedMax"), 400.0, true, true);    // impose 400 from this origin
//     double now = CCVI::CMsgCCVLimit::getLimit("SpeedMax", true);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "messaging/MSGI/IMsgReceiverList.h"
#include "messaging/MSGI/MessageClass.h"

namespace CCVI {

class CMsgCCVLimit : public MSGI::TMessage<CMsgCCVLimit> {
    QEL_MESSAGE_CLASS(CMsgCCVLimit);

public:
    class CMsgCCVLimitSender;
    class CMsgCCVLimitReceiver;
    class CLimitManager;

    // The largest finite double: no upper limit (its negation: no lower limit).
    static constexpr double kNoLimit = 1.7976931348623157e308;

    CMsgCCVLimit() = default;
    CMsgCCVLimit(std::string name, double value, bool set, bool max, const CMsgCCVLimitSender* origin)
        : m_max(max), m_name(std::move(name)), m_set(set), m_value(value), m_origin(origin)
    {
    }

    // "Name" (getName is the serialised type name of every message).
    const std::string& getLimitName() const { return m_name; }
    bool getMax() const { return m_max; }
    bool getSet() const { return m_set; }
    double getValue() const { return m_value; }
    std::int32_t getValueRounded() const { return roundToLong(m_value); }
    const CMsgCCVLimitSender* getOrigin() const { return m_origin; }
    void setValue(double value) { m_value = value; }
    void serialize(SERI::ISerContext& context) override;

    // Applies the message to the registry (under the channel's lock): true when it changed
    // the effective limit.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The effective upper (max) or lower limit of the name; the extreme without any.
    static double getLimit(const std::string& name, bool max);
    static std::int32_t getLimitRounded(const std::string& name, bool max) { return roundToLong(getLimit(name, max)); }
    // To the nearest integer, halves upwards (2.5 gives 3, -2.5 gives -2, -2.7 gives -3),
    // stopping at the ends of the 32-bit range.
    static std::int32_t roundToLong(double value);

private:
    bool m_max = false;
    std::string m_name;
    bool m_set = false;
    double m_value = 0.0;
    const CMsgCCVLimitSender* m_origin = nullptr;
};

class CMsgCCVLimit::CMsgCCVLimitSender : public MSGI::TMsgSender<CMsgCCVLimit> {
public:
    // One limit with this sender as its origin.
    std::uint32_t send(const std::string& name, double value, bool set, bool max);
};

// An observer of limits by name: it gets the changes of the effective limits of the names it
// observes (not the channel's messages). Destroying it ends every observation.
class CMsgCCVLimit::CMsgCCVLimitReceiver : public MSGI::TMsgReceiver<CMsgCCVLimit> {
public:
    ~CMsgCCVLimitReceiver() override;
    void leave() override;
    void observeLimit(const std::string& name, bool on);
};

// The registry of named limits, one for the process, made at first use.
class CMsgCCVLimit::CLimitManager {
public:
    struct CLimitEntry {
        std::map<const CMsgCCVLimitSender*, double> upperLimits;
        std::map<const CMsgCCVLimitSender*, double> lowerLimits;
        double effectiveUpper = kNoLimit;
        double effectiveLower = -kNoLimit;
        std::int32_t observerCount = 0;
        MSGI::IMsgReceiverList observers;
    };

    static CLimitManager& getInstance();
    virtual ~CLimitManager();

    // The callers hold the channel's lock.
    virtual bool apply(CMsgCCVLimit& message);
    double getLimit(const std::string& name, bool max) const;
    void observe(const std::string& name, bool on, MSGI::IMsgReceiver& receiver);
    // Ends every observation of the receiver.
    void forget(MSGI::IMsgReceiver& receiver);
    bool hasEntry(const std::string& name) const { return m_entries.count(name) != 0; }

private:
    void dropIfUnused(const std::string& name);

    std::map<std::string, std::unique_ptr<CLimitEntry>> m_entries;
};

}  // namespace CCVI
