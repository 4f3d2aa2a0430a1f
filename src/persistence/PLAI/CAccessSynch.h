// An answer callback that lets the caller wait (without a limit) until the persistence
// thread has answered; one answer per synchroniser.
#pragma once

#include <cstdint>

#include "framework/UTIL/CCompletion.h"
#include "persistence/PLAI/IReceiveDataCB.h"

namespace PLAI {

class CAccessSynch : public IReceiveDataCB {
public:
    void onResult(bool loaded) override;
    void onStatus(std::int32_t status) override;

    // Returns the status once the answer is there (for a load: 1 loaded, 2 not).
    std::int32_t wait();
    bool isAnswered() { return m_answered.isDone(); }

private:
    std::int32_t m_status = 0;
    UTIL::CCompletion m_answered;
};

}  // namespace PLAI
