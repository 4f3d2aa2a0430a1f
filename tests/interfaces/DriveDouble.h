// A stand-in for the main-shaft drive of the machine packages, on a thread of its own: it
// answers moves with the results it is given, answers disables as a drive that was or was not
// started, asks for before-start confirmations, reports drive states and window edges, and
// journals what reached it:
//     "move <window> <speed>", "+<window>" / "-<window>", "max <window> <rpm> <brake>",
//     "min <window> <us>", "disable 1" / "disable 0", "Ok", "Failed"
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "WindowTesting.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/UMSI/WindowLimitMessages.h"

namespace drive_testing {

using namespace UMSI;

class DriveDouble : public CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver,
                    public CMsgUMSResult::CMsgUMSResultSender,
                    public CMsgUMSDriveState::CMsgUMSDriveStateSender,
                    public CMsgUMSPositionRegisterWindow::CMsgUMSPositionRegisterWindowReceiver,
                    public CMsgUMSPositionSetMaxSpeed::CMsgUMSPositionSetMaxSpeedReceiver,
                    public CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver,
                    public CMsgUMSDisableStart::CMsgUMSDisableStartReceiver,
                    public CMsgUMSDisableStartResult::CMsgUMSDisableStartResultSender,
                    public CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartSender,
                    public CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkReceiver,
                    public CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedReceiver,
                    public CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender {
public:
    explicit DriveDouble(window_testing::Journal* journal) : m_journal(journal) {}

    // The states of the results each move gets at once (a foreign Id first when asked).
    void answerMovesWith(std::vector<std::int32_t> states, bool foreignFirst = false)
    {
        std::lock_guard lock(m_mutex);
        m_answers = std::move(states);
        m_foreignFirst = foreignFirst;
    }
    // Whether disables are answered, and as a drive that had been started.
    void setStarted(bool started) { m_started = started; }
    void setAnswering(bool answering) { m_answering = answering; }
    // The serial number of the last move.
    std::uint32_t lastMove() const { return m_lastMove; }

    // On the drive's thread.
    void result(std::uint32_t id, std::int32_t state) { CMsgUMSResult::CMsgUMSResultSender::send(static_cast<std::int32_t>(id), state, 0u, std::int32_t(0)); }
    void driveState(std::int32_t state) { CMsgUMSDriveState::CMsgUMSDriveStateSender::send(state); }
    void requestStart() { CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartSender::send(); }
    void edge(const std::string& window, bool in, std::int32_t direction = 1)
    {
        CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender::send(window, in, direction, std::int32_t(900));
    }

    void receive(const CMsgUMSMoveToWindow& m) override
    {
        m_lastMove = m.getSession();
        m_journal->add("move " + m.getWindowName() + " " + std::to_string(m.getSpeed()));
        std::vector<std::int32_t> answers;
        bool foreign = false;
        {
            std::lock_guard lock(m_mutex);
            answers = m_answers;
            foreign = m_foreignFirst;
        }
        if (foreign) result(m.getSession() + 1000, 0);
        for (std::int32_t state : answers) result(m.getSession(), state);
    }
    void receive(const CMsgUMSPositionRegisterWindow& m) override
    {
        m_journal->add((m.getAdd() ? "+" : "-") + m.getWindowName());
    }
    void receive(const CMsgUMSPositionSetMaxSpeed& m) override
    {
        m_journal->add("max " + m.getWindowName() + " " + std::to_string(m.getSpeedRpm()) + (m.getUseBrake() ? " 1" : " 0"));
    }
    void receive(const CMsgUMSPositionSetMinWindowTime& m) override
    {
        m_journal->add("min " + m.getWindowName() + " " + std::to_string(m.getMinTimeUs()));
    }
    void receive(const CMsgUMSDisableStart& m) override
    {
        m_journal->add(m.getSet() ? "disable 1" : "disable 0");
        if (m.getSet() && m_answering) {
            CMsgUMSDisableStartResult::CMsgUMSDisableStartResultSender::send(std::int32_t(m_started ? 1 : 0), static_cast<std::int32_t>(m.getSession()));
        }
    }
    void receive(const CMsgUMSImmediatelyBeforeStartOk&) override { m_journal->add("Ok"); }
    void receive(const CMsgUMSImmediatelyBeforeStartFailed&) override { m_journal->add("Failed"); }

private:
    window_testing::Journal* m_journal;
    std::mutex m_mutex;
    std::vector<std::int32_t> m_answers{1, 0};
    bool m_foreignFirst = false;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_answering{true};
    std::atomic<std::uint32_t> m_lastMove{0};
};

}  // namespace drive_testing
