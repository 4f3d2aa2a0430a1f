// The observable "HeapUsageKB": the heap in use and its limit in KB and the share in percent,
// as a text value ("24000 / 49000 (48 %)"), read from the OS service whenever the observables
// are written. It registers with the observables admin for its lifetime.
#pragma once

#include <cstdint>
#include <string>

#include "framework/TCSI/IObservable.h"

namespace EXM {

class CHeapObserver : public TCSI::IObservable {
public:
    explicit CHeapObserver(std::uint32_t hashId);
    ~CHeapObserver() override;
    CHeapObserver(const CHeapObserver&) = delete;
    CHeapObserver& operator=(const CHeapObserver&) = delete;

    void write(BTI::ITypedWriter& writer) override;

    // The text for these figures; "Error Heapsize = 0" without a total.
    static std::string formatUsage(std::uint32_t total, std::uint32_t used);

private:
    std::uint32_t m_hashId;
};

}  // namespace EXM
