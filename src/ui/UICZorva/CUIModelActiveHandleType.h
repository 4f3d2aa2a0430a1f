// Which front handles are attached, from the order and timing of two parameter changes: the
// attach (650) followed by the safety signal (677) within 500 ms, or the signal before the
// attach, means standard handles (1); an attach without the signal within 500 ms means
// micro-stippling handles (2); a detach gives 0. With the rear display active (645 = 1) the value
// is 1 while rear handles are attached (676). The handles as they stand when the model is made
// count as if they had just changed. A process-wide value model on the window thread.
#pragma once

#include <cstdint>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMTableReactive.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva {

struct toFrontAttached_CUIModelActiveHandleType_Event : OXF::OMEventOf<31000> {};
struct toFrontDetached_CUIModelActiveHandleType_Event : OXF::OMEventOf<31001> {};
struct toSafetySignalled_CUIModelActiveHandleType_Event : OXF::OMEventOf<31002> {};

class CUIModelActiveHandleType : public OXF::OMTableReactive<CUIModelActiveHandleType>,
                                 public UIF::CUIFValueModel,
                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    enum State { kRoot, kFrontNotConnected, kHandleDetected, kStandardHandles, kSafetySignalled, kMicroStipplingHandles, kFrontAttached };

    static constexpr std::int32_t kCurrentDisplay = 645;
    static constexpr std::int32_t kFrontAttachedParameter = 650;
    static constexpr std::int32_t kFrontSafety = 677;
    static constexpr std::int32_t kRearAttached = 676;
    static constexpr std::int32_t kDecisionMs = 500;

    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    // Makes the single instance on the thread and holds one reference for the process.
    static CUIModelActiveHandleType* create(OXF::OMThread* thread);
    static CUIModelActiveHandleType* getInstance();
    // Gives the process's reference back.
    static void destroy();

    float getValue() override;
    float getMin() override { return 0.0f; }
    float getMax() override { return 2.0f; }
    void onParameterChanged(const PARI::CParameter& parameter);
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    std::int32_t getHandleType() const { return m_handleType; }
    using OMTableReactive::isIn;

private:
    struct CChart;

    explicit CUIModelActiveHandleType(OXF::OMThread* thread);
    ~CUIModelActiveHandleType() override;

    // The statechart's actions.
    void setNotConnected() { m_handleType = 0; }
    void setStandardHandles() { m_handleType = 1; }
    void setMicroStipplingHandles() { m_handleType = 2; }
    void tellObservers() { notifyAll(); }
    void scheduleDecision();
    void cancelDecision();

    std::int32_t m_handleType = 0;
    OXF::IOxfTimeout* m_timeout = nullptr;
};

}  // namespace UICZorva
