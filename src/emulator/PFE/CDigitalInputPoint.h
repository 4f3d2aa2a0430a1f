// An emulated digital input in its least form: a named point whose value the outside world
// sets; a change of the value calls the interrupt callback on the setting thread. The
// expression network that will compute it is not built yet.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "io/IOPI/IDigitalIO.h"

namespace PFE {

class CDigitalInputPoint : public IOPI::IDigitalInput {
public:
    CDigitalInputPoint(const std::string& pointId, const std::string& description);

    const std::string& getPointId() const { return m_pointId; }
    // Stores the value; a change calls the interrupt callback.
    void setInputValue(std::int32_t value);

    bool disable() override;
    bool enable() override;
    std::string getDescription() override { return m_description; }
    bool startup() override;
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    bool getValue(std::int32_t& value) override;
    bool setInterruptCB(IOPI::IInterruptCB* callback) override;
    void removeInterruptCB(IOPI::IInterruptCB* callback) override;

private:
    const std::string m_pointId;
    const std::string m_description;
    std::atomic<std::int32_t> m_value{0};
    // Guards the callback against its removal while it is called.
    std::mutex m_callbackLock;
    IOPI::IInterruptCB* m_callback = nullptr;
};

}  // namespace PFE
