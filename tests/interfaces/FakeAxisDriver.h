// A scriptable stand-in for a stepper-axis driver: it hears the move messages of the classes
// it is given (at once, in the sender's thread), records what each asked for, and, while it
// follows, answers each move with a state message that reports the position reached. States
// of its own are sent with report. Built, used and destroyed on the script thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "messaging/MSGI/MessageClass.h"
#include "parameters/PARI/CNullableValue.h"

namespace axis_testing {

// Records one value of every message of class Move; then calls the reaction, if any.
template <class Move>
class MoveRecorder : public MSGI::TMsgReceiver<Move> {
public:
    using Value = std::function<double(const Move&)>;
    using Reaction = std::function<void(const Move&)>;

    MoveRecorder(Value value, Reaction reaction) : m_value(std::move(value)), m_reaction(std::move(reaction))
    {
        this->setDirectDelivery(true);
    }
    void receive(const Move& move) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_values.push_back(m_value(move));
        }
        if (m_reaction) m_reaction(move);
    }
    std::vector<double> values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    Value m_value;
    Reaction m_reaction;
    mutable std::mutex m_mutex;
    std::vector<double> m_values;
};

// The driver of the axis whose state class is State; makeState(steps) is its state at a
// position (null steps: unknown).
template <class State>
class FakeAxisDriver {
public:
    using MakeState = std::function<State*(const PARI::CNullableValue<std::int32_t>&)>;

    explicit FakeAxisDriver(MakeState makeState) : m_makeState(std::move(makeState)) {}

    // Listens to Move: value gives what it asked for (in the unit the test reads), steps the
    // position in steps it leads to.
    template <class Move>
    void listen(std::function<double(const Move&)> value, std::function<std::int32_t(const Move&)> steps)
    {
        m_keep.push_back(std::make_shared<MoveRecorder<Move>>(value, [this, value, steps](const Move& move) {
            {
                std::lock_guard lock(m_mutex);
                m_moves.push_back(value(move));
            }
            if (following) report(steps(move));
        }));
    }
    // What the moves heard asked for, in order.
    std::vector<double> moves() const
    {
        std::lock_guard lock(m_mutex);
        return m_moves;
    }

    void report(const PARI::CNullableValue<std::int32_t>& steps) { m_sender.sendMessage(*m_makeState(steps)); }

    // Whether a move is answered with the state at its position.
    bool following = true;

private:
    MakeState m_makeState;
    MSGI::TMsgSender<State> m_sender;
    mutable std::mutex m_mutex;
    std::vector<double> m_moves;
    std::vector<std::shared_ptr<void>> m_keep;
};

}  // namespace axis_testing
