// Named values that register with the observables admin for their lifetime: a float, a
// long or a bool, tagged with the hash id of the owner's trace channel. Owners just set
// the value; a snapshot writes hash id, name, the value's item tag and the value.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/TCSI/IObservable.h"

namespace TCSI {

class CTraceChannel;

template <class T>
class CObservableValue : public IObservable {
public:
    CObservableValue(const std::string& name, const CTraceChannel& channel, T initial);
    ~CObservableValue() override;
    CObservableValue(const CObservableValue&) = delete;
    CObservableValue& operator=(const CObservableValue&) = delete;

    void set(T value) { m_value.store(value, std::memory_order_relaxed); }
    T get() const { return m_value.load(std::memory_order_relaxed); }
    const std::string& getName() const { return m_name; }
    std::uint32_t getHashId() const { return m_hashId; }

    void write(BTI::ITypedWriter& writer) override;

private:
    const std::uint32_t m_hashId;
    const std::string m_name;
    // Written by the owner's thread, read by snapshots on other threads.
    std::atomic<T> m_value;
};

extern template class CObservableValue<float>;
extern template class CObservableValue<std::int32_t>;
extern template class CObservableValue<bool>;

class CObservableFloat final : public CObservableValue<float> {
public:
    using CObservableValue::CObservableValue;
};

class CObservableLong final : public CObservableValue<std::int32_t> {
public:
    using CObservableValue::CObservableValue;
};

class CObservableBool final : public CObservableValue<bool> {
public:
    using CObservableValue::CObservableValue;
};

}  // namespace TCSI
