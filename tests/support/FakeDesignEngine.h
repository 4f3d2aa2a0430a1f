// The frame of a stand-in design engine over UEPI::IUepMGR. Each call is noted by the number of
// its operation in the engine's interface (the destructor being 0): 1 handle, 2 the root design
// set, 3 open, 4 the stitch budget, 5 a new design, 6 the callback thread. The root and the
// designs it hands out are what the test gives it. Register it with UEPI::IUepMGR::setInstance
// (deleteInstance deletes it).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "interfaces/UEPI/IUepMGR.h"

namespace testing_support {

class FakeDesignEngine : public UEPI::IUepMGR {
public:
    enum EOperation : int { kHandle = 1, kGetDesignSet = 2, kOpen = 3, kGetMaxStitches = 4, kCreateDesign = 5, kSetCallbackThread = 6 };

    bool handle(std::int32_t) override { return note(kHandle), false; }
    UEPI::IDesignSet* getDesignSet() override { return note(kGetDesignSet), root; }
    bool open(std::string) override { return note(kOpen), false; }
    std::int32_t getMaxStitches() override { return note(kGetMaxStitches), maxStitches; }
    UEPI::IDesign* createDesign() override
    {
        note(kCreateDesign);
        return makeDesign ? makeDesign() : nullptr;
    }
    void setCallbackThread(OXF::OMThread* thread) override
    {
        note(kSetCallbackThread);
        callbackThread = thread;
    }

    std::vector<int> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    UEPI::IDesignSet* root = nullptr;
    std::int32_t maxStitches = 100000;
    std::function<UEPI::IDesign*()> makeDesign;
    OXF::OMThread* callbackThread = nullptr;

private:
    void note(int operation)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(operation);
    }

    std::mutex m_mutex;
    std::vector<int> m_calls;
};

}  // namespace testing_support
