// The script-command shapes of the stepper axes (see AxisState.h and CMDI/CommandClass.h).
//
// - A move-and-wait command (TAxisMoveCmd<State>) works out its target in steps, decides at
//   once where the last state allows it, else sends its move and waits, without limit, for a
//   state message that completes it: one that reports the target exactly, or, for the
//   commands that say so, the first one that reports any known position. It has no time-out;
//   terminate stops the wait.
//       bool findTarget(std::int32_t& target) override;       // false: fails (traced by the class)
//       void sendMove(std::int32_t target) override { m_sender.send(target, m_behavior); }
//   and, where the package differs from the shape: requiresState, isAllowed (range check),
//   endsEarly (at once when the last state reports the target already), completion, reached.
// - A push (TAxisPushCmd<Self, T>) appends the axis's current position to the session's
//   position context TPositionContext<Self, T>, made at the first push: currentPosition gives
//   it, or false (traced by the class) to fail.
// - A pop (TAxisPopCmd<Push, Move>) takes the first position out of that context (the list
//   is first in, first out), runs the move that makeMove makes for it in the same session and
//   ends as that move ends: a move that fails fails the pop. Terminating the pop terminates
//   the move; each run starts from no move.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "commands/CMDI/ICmdCB.h"
#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/ICmd.h"
#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/AXIS/AxisState.h"

namespace AXIS {

// A sender of message class Msg held by a command: made at the first send (on the session's
// thread), so that a command can be made on any thread.
template <class Msg>
class TCmdSender {
public:
    template <class... Fields>
    std::uint32_t send(Fields&&... fields)
    {
        if (m_sender == nullptr) m_sender = std::make_unique<MSGI::TMsgSender<Msg>>();
        return m_sender->send(std::forward<Fields>(fields)...);
    }

private:
    std::unique_ptr<MSGI::TMsgSender<Msg>> m_sender;
};

template <class State>
class TAxisMoveCmd : public CMDI::ICmd {
protected:
    enum class ECompletion { Target, AnyKnownPosition };

    // The target in steps; false ends the command failed (the class traces what it must).
    virtual bool findTarget(std::int32_t& target) = 0;
    virtual void sendMove(std::int32_t target) = 0;
    // Whether the command fails when no state was sent yet.
    virtual bool requiresState() const { return true; }
    // Whether the target may be sent, given the last state (null when there is none).
    virtual bool isAllowed(const State*, std::int32_t) const { return true; }
    // Whether a last state that reports the target already ends the command at once.
    virtual bool endsEarly() const { return true; }
    virtual ECompletion completion() const { return ECompletion::Target; }
    // The state message that completes the command, before it ends.
    virtual void reached(const State&) {}

    void execute() override
    {
        std::int32_t target = 0;
        if (!findTarget(target)) {
            notifyFailed();
            return;
        }
        const MMU::CRcPtrConst<State> last = State::getLastMessage();
        if ((requiresState() && last.isNull()) || !isAllowed(last.get(), target)) {
            notifyFailed();
            return;
        }
        if (endsEarly() && !last.isNull() && !last->position().isNull() && last->position().getValue() == target) {
            notifySuccessful();
            return;
        }
        m_target = target;
        m_states.subscribe();
        sendMove(target);
    }
    void doTerminate() override { m_states.unsubscribe(); }

private:
    void onState(const State& state)
    {
        if (!isRunning() || state.position().isNull()) return;
        if (completion() == ECompletion::Target && state.position().getValue() != m_target) return;
        m_states.unsubscribe();
        reached(state);
        notifySuccessful();
    }

    CMDI::TCmdReceiver<State, TAxisMoveCmd> m_states{*this, &TAxisMoveCmd::onState};
    std::int32_t m_target = 0;
};

// The positions that the pushes of one session remembered, handed back first in, first out.
// Tag makes the context of each package a class of its own.
template <class Tag, class T>
class TPositionContext : public CMDI::ICmdContext {
public:
    using Position = T;

    void push(T position) { m_positions.push_back(position); }
    // False when there is none.
    bool pop(T& position)
    {
        if (m_positions.empty()) return false;
        position = m_positions.front();
        m_positions.pop_front();
        return true;
    }

private:
    std::deque<T> m_positions;
};

template <class Self, class T>
class TAxisPushCmd : public CMDI::ICmd {
public:
    using Context = TPositionContext<Self, T>;

    // No attributes.
    void serialize(SERI::ISerContext&) override {}

protected:
    // The position to remember; false ends the command failed (the class traces what it must).
    virtual bool currentPosition(T& position) = 0;

    void execute() override
    {
        T position{};
        if (!currentPosition(position)) {
            notifyFailed();
            return;
        }
        getSession()->template getContext<Context>().push(position);
        notifySuccessful();
    }
};

// The failures of a pop, traced at level 2.
std::string missingContextText(const char* pushClass);
inline constexpr const char* kNoPositionText = "No Position on Stack";

template <class Push, class Move>
class TAxisPopCmd : public CMDI::ICmd {
public:
    // No attributes unless the class has some.
    void serialize(SERI::ISerContext&) override {}

protected:
    using Context = typename Push::Context;
    using Position = typename Context::Position;

    virtual Move* makeMove(Position position) = 0;

    void execute() override
    {
        dropMove();
        Context* context = getSession()->template findContext<Context>();
        Position position{};
        if (context == nullptr) {
            failWith(missingContextText(Push::className()));
        } else if (!context->pop(position)) {
            failWith(kNoPositionText);
        } else {
            if (m_moveEnd == nullptr) m_moveEnd = std::make_unique<CMoveEnd>(*this);
            m_move.reset(makeMove(position));
            m_move->reset();
            m_move->prepare(getSession());
            m_move->start(m_moveEnd.get());
        }
    }
    void doTerminate() override { dropMove(); }

private:
    // Hears the end of the move on the session's thread.
    class CMoveEnd : public CMDI::ICmdCB {
    public:
        explicit CMoveEnd(TAxisPopCmd& pop) : m_pop(pop) {}
        OXF::OMThread* getThread() override { return m_pop.getSession()->getThread(); }
        void onCmdFailed() override { m_pop.moveEnded(false); }
        void onCmdSuccessful() override { m_pop.moveEnded(true); }

    private:
        TAxisPopCmd& m_pop;
    };

    void moveEnded(bool successful)
    {
        if (!isRunning()) return;
        dropMove();
        if (successful) {
            notifySuccessful();
        } else {
            notifyFailed();
        }
    }
    void dropMove()
    {
        if (m_move == nullptr) return;
        m_move->terminate();
        m_move.reset();
    }

    // Made at the first move, destroyed after it.
    std::unique_ptr<CMoveEnd> m_moveEnd;
    std::unique_ptr<Move> m_move;
};

// The text of a "session variable or number" attribute that is neither.
std::string notDefinedText(const std::string& text);

}  // namespace AXIS
