// The pattern of every script command class: TCmd gives the class its class name (which is
// its script element type and its factory key), its creator and its registration with the
// command factory; the attributes are declared once, in serialize, with the SERI helpers
// (serialisation/SERI/Serialize.h), in the order the scripts and the trace lines show them.
// A command picks one of the shapes below as its base and adds only what is its own.
//
// Header, in the package's interface namespace:
//
//     class CCmdFooCheckBar : public CMDI::TCmd<CCmdFooCheckBar, CMDI::TMessageWaitCmd<CMsgFooBar>> {
//         QEL_COMMAND(CCmdFooCheckBar);
//
//     public:
//         void serialize(SERI::ISerContext& c) override
//         {
//             SERI::stream(c, "TimeoutMs", m_timeoutMs);
//             SERI::stream(c, "Bar", m_bar);
//         }
//
//     private:
//         bool isFulfilled() override { return CMsgFooBar::getLastBar() == m_bar; }
//         bool matches(const CMsgFooBar& message) override { return message.getBar() == m_bar; }
//
//         std::int32_t m_bar = 0;
//     };
//
// The shapes:
//
// - A waiting check (CWaitingCmd.h): waits until a state holds, by the TimeoutMs rule: at
//   once successful when it holds, failed at once for 0, else waiting (at most TimeoutMs
//   when positive). TMessageWaitCmd<M> (MessageCommands.h) waits for a message of class M:
//   isFulfilled decides at once (usually from the class's latest value), matches judges
//   each message; its receiver is made on the session's thread at the first wait.
// - A to-variable command (CToVariableCmd.h): readValue gives the state as a double, which
//   goes into the session variable named by m_variable (declare it as the attribute that
//   names the variable, as "Variable"); false makes the command fail (the value is still
//   stored).
//       bool readValue(double& value) override { value = CMsgFooBar::getLastBar(); return true; }
//   TMessageToVariableCmd<M> (MessageCommands.h) also follows class M when isPermanent (as an
//   attribute "Permanent" says): valueOf turns each later message into the variable's value.
// - Send-and-wait (TSendAndWaitCmd<Request, Result>, MessageCommands.h): sendRequest sends the
//   request and returns its serial number; judge answers Ignore, Success or Failure for each
//   result (given the serial number of the request); TimeoutMs as for waiting checks
//   (zeroTimeoutMs lets a command wait briefly for 0 instead of failing at once).
//       std::uint32_t sendRequest(Sender& sender) override { return sender.send(m_window, m_speed); }
//       EVerdict judge(const CMsgFooResult& r, std::uint32_t request) override
//       { return r.getId() != request ? EVerdict::Ignore : r.getState() == 0 ? EVerdict::Success : EVerdict::Failure; }
// - Fire-and-forget (TSendCmd<M>, MessageCommands.h): sendMessage sends one message; the
//   command then succeeds.
//       std::uint32_t sendMessage(Sender& sender) override { return sender.send(m_tension); }
// - Anything else derives from ICmd itself and implements execute (and the hooks doPrepare,
//   doReset, doTerminate, onTimeout it needs); a command that holds nested commands derives
//   from CCmdContainer, lists them in getNestedCommands and decides in nestedEnded.
//
// - A command that hears of what it waits for through a context of the session, one command
//   at a time, derives from TContextCmd (TContextCmd.h).
//
// Source: nothing but the methods the class does not define inline; the command needs no
// pool or static object. Registration, in the package's registration function
// (Registrations.cpp in its folder, which the program entry calls):
// CCmdFooCheckBar::registerClass().
#pragma once

#include "commands/CMDI/ICmd.h"
#include "commands/CMDI/ICmdFactory.h"

namespace CMDI {

template <class T, class Base = ICmd>
class TCmd : public Base {
public:
    using Base::Base;

    const char* getClassName() const override { return T::className(); }

    static ICmd* creator() { return new T; }
    static void registerClass() { ICmdFactory::getInstance().registerCreator(T::className(), &creator); }
};

}  // namespace CMDI

// In the class body: the class name. Leaves the members after it public.
#define QEL_COMMAND(Class) \
public:                    \
    static constexpr const char* className() { return #Class; }
