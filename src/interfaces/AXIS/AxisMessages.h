// The message shapes that several stepper-axis packages share, each a base that a package's
// class names in one line (its pool and channel are its own, as for every message class):
//
//     class CMsgNPXSetCurrent : public AXIS::TCurrentMsg<CMsgNPXSetCurrent> {
//         QEL_MESSAGE(CMsgNPXSetCurrent);
//         using TCurrentMsg::TCurrentMsg;
//     };
//
// and the state messages with a millimetre mapping: the full form (position in steps and the
// mapping, the names given by the class) and the work-feed form of the feeds in Y, which also
// carries the driver's own millimetre value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "interfaces/AXIS/AxisState.h"

namespace AXIS {

// A move to "PositionSteps", with the driver's "Behavior".
template <class T>
class TStepsMoveMsg : public MSGI::TMessage<T> {
public:
    TStepsMoveMsg() = default;
    TStepsMoveMsg(std::int32_t positionSteps, std::int32_t behavior) : m_positionSteps(positionSteps), m_behavior(behavior) {}
    std::int32_t getPositionSteps() const { return m_positionSteps; }
    std::int32_t getBehavior() const { return m_behavior; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "PositionSteps", m_positionSteps);
        SERI::stream(c, "Behavior", m_behavior);
    }

private:
    std::int32_t m_positionSteps = 0;
    std::int32_t m_behavior = 0;
};

// One mandatory field, named by Name (a class with a static constexpr name).
template <class T, class V, class Name>
class TOneFieldMsg : public MSGI::TMessage<T> {
public:
    TOneFieldMsg() = default;
    explicit TOneFieldMsg(V value) : m_value(std::move(value)) {}
    const V& getValue() const { return m_value; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, Name::name, m_value); }

private:
    V m_value{};
};

struct CCurrentSettingName {
    static constexpr const char* name = "CurrentSetting";
};
struct CBehaviorName {
    static constexpr const char* name = "Behavior";
};
struct CFeedMmName {
    static constexpr const char* name = "FeedMm";
};
struct CStrategyName {
    static constexpr const char* name = "Strategy";
};
struct CPositionStepsName {
    static constexpr const char* name = "PositionSteps";
};

// The motor current, in the driver's units.
template <class T>
class TCurrentMsg : public TOneFieldMsg<T, std::int32_t, CCurrentSettingName> {
public:
    using TOneFieldMsg<T, std::int32_t, CCurrentSettingName>::TOneFieldMsg;
    std::int32_t getCurrentSetting() const { return this->getValue(); }
};

// A calibration, with the driver's "Behavior".
template <class T>
class TCalibrateMsg : public TOneFieldMsg<T, std::int32_t, CBehaviorName> {
public:
    using TOneFieldMsg<T, std::int32_t, CBehaviorName>::TOneFieldMsg;
    std::int32_t getBehavior() const { return this->getValue(); }
};

// The work feed to set, in millimetres.
template <class T>
class TWorkFeedMsg : public TOneFieldMsg<T, float, CFeedMmName> {
public:
    using TOneFieldMsg<T, float, CFeedMmName>::TOneFieldMsg;
    float getFeedMm() const { return this->getValue(); }
};

// The name of the motion strategy the driver is to use.
template <class T>
class TStrategyMsg : public TOneFieldMsg<T, std::string, CStrategyName> {
public:
    using TOneFieldMsg<T, std::string, CStrategyName>::TOneFieldMsg;
    std::string getStrategy() const { return this->getValue(); }
};

// A move to "PositionSteps" without a behaviour.
template <class T>
class TPositionStepsMsg : public TOneFieldMsg<T, std::int32_t, CPositionStepsName> {
public:
    using TOneFieldMsg<T, std::int32_t, CPositionStepsName>::TOneFieldMsg;
    std::int32_t getPositionSteps() const { return this->getValue(); }
};

// The allowed travel range in millimetres and the largest stroke.
template <class T>
class TTravelRangeMsg : public MSGI::TMessage<T> {
public:
    TTravelRangeMsg() = default;
    TTravelRangeMsg(float lowerBound, float upperBound, float maxStroke)
        : m_lowerBound(lowerBound), m_upperBound(upperBound), m_maxStroke(maxStroke)
    {
    }
    void getMaxTraversingRangeMm(float& lowerBound, float& upperBound) const
    {
        lowerBound = m_lowerBound;
        upperBound = m_upperBound;
    }
    float getMaxStroke() const { return m_maxStroke; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "MaxTraversingRangeMmLowerBound", m_lowerBound);
        SERI::stream(c, "MaxTraversingRangeMmUpperBound", m_upperBound);
        SERI::stream(c, "MaxStroke", m_maxStroke);
    }

private:
    float m_lowerBound = 0.0F;
    float m_upperBound = 0.0F;
    float m_maxStroke = 0.0F;
};

// The full state: the position in steps (null while unknown) and the mapping, under the names
// of T::kNames (a CStateNames).
struct CStateNames {
    const char* positionSteps;
    CStepMapping::CNames mapping;
};

template <class T>
class TFullAxisState : public TMappedAxisState<T> {
public:
    TFullAxisState() = default;
    TFullAxisState(const Steps& positionSteps, std::int32_t minSteps, std::int32_t maxSteps, float minMm, float maxMm,
                   std::int32_t mappingStepOrg, float mappingMmOrg)
        : m_position(positionSteps), m_mapping{minSteps, maxSteps, minMm, maxMm, mappingStepOrg, mappingMmOrg}
    {
    }
    const Steps& position() const { return m_position; }
    const CStepMapping& mapping() const { return m_mapping; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, T::kNames.positionSteps, m_position);
        m_mapping.serialize(c, T::kNames.mapping);
    }

private:
    Steps m_position;
    CStepMapping m_mapping;
};

// The state of a feed in Y: the position in steps, the driver's work feed in millimetres
// (both null while unknown) and the mapping, all named "WorkFeed...".
template <class T>
class TWorkFeedState : public TAxisState<T> {
public:
    TWorkFeedState() = default;
    TWorkFeedState(const Steps& workFeedSteps, const PARI::CNullableValue<double>& workFeedMm, std::int32_t minSteps,
                   std::int32_t maxSteps, float minMm, float maxMm, std::int32_t mappingStepOrg, float mappingMmOrg)
        : m_steps(workFeedSteps),
          m_mm(workFeedMm),
          m_mapping{minSteps, maxSteps, minMm, maxMm, mappingStepOrg, mappingMmOrg}
    {
    }
    const Steps& position() const { return m_steps; }
    Steps getWorkFeedSteps() const { return m_steps; }
    PARI::CNullableValue<double> getWorkFeedMm() const { return m_mm; }
    const CStepMapping& mapping() const { return m_mapping; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "WorkFeedSteps", m_steps);
        SERI::stream(c, "WorkFeedMm", m_mm);
        m_mapping.serialize(c, kWorkFeedNames);
    }

    // The work feed in millimetres of the last state; null before the first.
    static PARI::CNullableValue<double> getLastWorkFeedMm()
    {
        const MMU::CRcPtrConst<T> last = T::getLastMessage();
        return last.isNull() ? PARI::CNullableValue<double>() : last->getWorkFeedMm();
    }

    static constexpr CStepMapping::CNames kWorkFeedNames{"WorkFeedMinSteps", "WorkFeedMaxSteps",      "WorkFeedMinMm",
                                                         "WorkFeedMaxMm",    "WorkFeedMappingStepOrg", "WorkFeedMappingMmOrg"};

private:
    Steps m_steps;
    PARI::CNullableValue<double> m_mm;
    CStepMapping m_mapping;
};

}  // namespace AXIS
