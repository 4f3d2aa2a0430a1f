// The shape of a concrete ramp strategy class: its class name (the stored type name) and its
// creator for the global serialisation factory, in one line of the class body.
//
//     class CStepperRampStrategyDelay : public IStepperRampStrategy {
//         QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyDelay)
//         ...
//     };
//
// A strategy whose only attribute after "StrategyName" is one value derives from
// TSingleValueStrategy with the attribute's name.
#pragma once

#include <cstdint>

#include "io/IOPI/IStepperRampStrategy.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/Serialize.h"

#define QEL_RAMP_STRATEGY_CLASS(ClassName)                                     \
public:                                                                        \
    static constexpr const char* kClassName = #ClassName;                      \
    const char* getClassName() const override { return kClassName; }           \
    static ::SERI::IComplexType* creator() { return new ClassName; }

namespace IOPI {

template <class T>
class TSingleValueStrategy : public IStepperRampStrategy {
public:
    void serialize(SERI::ISerContext& context) override
    {
        IStepperRampStrategy::serialize(context);
        SERI::stream(context, m_attribute, m_value);
    }
    std::int32_t getMinSteps() override { return 0; }

    T getValue() const { return m_value; }
    void setValue(T value) { m_value = value; }

protected:
    explicit TSingleValueStrategy(const char* attribute) : m_attribute(attribute) {}

private:
    const char* m_attribute;
    T m_value{};
};

// Registers every ramp strategy class with the global serialisation factory (once; later
// calls do nothing).
void registerRampStrategyClasses();

}  // namespace IOPI
