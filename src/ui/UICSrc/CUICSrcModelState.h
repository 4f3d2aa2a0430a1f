// The production-test state models: value models of the running service or production test.
// CUICSrcModelState shows the last test response (bus "MsgSrcResponse": 0 not yet started,
// 1 running, 2 stepping, 3 passed, 4 failed); the three derived models add the command that
// their button posts as bus "MsgSrcCommand" (0 start, 1 step, 2 stop). Setting a value never
// changes the test state; only a response does.
//
//   model            min max  value                      set value posts
//   state             0   4   the test state             nothing
//   start/step        0   2   1 or 2 while 1 or 2, else 0  step while 1 or 2, else start
//   start/stop        0   1   1 while 1 or 2, else 0     start for non-zero, stop for 0
//   step              0   1   1 while 1 or 2, else 0     step
//
// All are selected while the test state is 1 or 2. A reactive UI thing on the bus (kind 8,
// accepted from its initialisation on) that keeps itself alive while it is part of a thing
// container: create takes a reference to the value model, terminate gives it back. At the last
// release it ends whatever state its life cycle is in: off the bus, terminated, deleted by the
// framework. Made with new; it runs on the thread its container starts it on.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSrc {

class CUICSrcModelState : public UICI::IUIReactiveAndMsgHandler, public UIF::CUIFValueModel {
public:
    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    explicit CUICSrcModelState(OXF::OMThread* thread);

    std::string getName() const override { return "CUICSrcModelState"; }
    std::int32_t getTestState() const { return m_testState; }
    // Test state 0, then the observers hear of it.
    void reset();

    float getMin() override { return 0.0f; }
    float getMax() override { return 4.0f; }
    float getValue() override { return float(m_testState); }
    float getNumericValue() override { return getValue(); }
    bool isSelected() override { return isTestRunning(); }
    void setValue(float) override {}

    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override {}
    void onTerminate() override {}
    void onMsgSrcResponse(const MSBI::CMsgSrcResponse& message) override;
    // Asks the reactive part to end, in whatever state it is.
    void deleteSelf() override;

protected:
    bool isTestRunning() const { return m_testState == 1 || m_testState == 2; }
    // Posts "MsgSrcCommand" with the code on the application bus (nothing without one).
    static void post(std::int32_t command);
    // Gives back the reference that create took.
    void terminateThing() override;

private:
    // The life cycle's rows and the end from any state.
    static const UICI::CUIReactiveRows& chartRows();

    std::int32_t m_testState = 0;
};

class CUICSrcModelStartStep : public CUICSrcModelState {
public:
    using CUICSrcModelState::CUICSrcModelState;
    std::string getName() const override { return "CUICSrcModelStartStep"; }
    float getMax() override { return 2.0f; }
    float getValue() override { return isTestRunning() ? float(getTestState()) : 0.0f; }
    void setValue(float value) override;
};

class CUICSrcModelStartStop : public CUICSrcModelState {
public:
    using CUICSrcModelState::CUICSrcModelState;
    std::string getName() const override { return "CUICSrcModelStartStop"; }
    float getMax() override { return 1.0f; }
    float getValue() override { return isTestRunning() ? 1.0f : 0.0f; }
    void setValue(float value) override;
};

class CUICSrcModelStep : public CUICSrcModelState {
public:
    using CUICSrcModelState::CUICSrcModelState;
    std::string getName() const override { return "CUICSrcModelStep"; }
    float getMax() override { return 1.0f; }
    float getValue() override { return isTestRunning() ? 1.0f : 0.0f; }
    void setValue(float value) override;
};

}  // namespace UICSrc
