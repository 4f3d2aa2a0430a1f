// Routes virtual functions (the machine's keys, and CMsgVFMVirtualFunction from screen buttons)
// to UI actions. The delegator runs a key-code handler of its own on the UI thread and
// registers one callback per served function. Functions are served at two levels: base-level
// delegators that live until deinitialisation, and per function id a stack on which a window
// pushes its own action while it owns the function (only the top is enabled). The delegator
// registered last for an id is the one that runs. A repeating delegator runs its action at the
// press, then every interval while the key is held, counted on one 100 ms timer, until its
// release function arrives. In the sub-mode "MachineLocked" (158) every function but 41 is
// ignored.
//
//     delegator->addActionDelegator(39, helpAction);                 // after initialize
//     delegator->pushActionDelegator(44, closeAction);               // a window takes 44
//     delegator->popActionDelegator(44);                             // and gives it back
//
// Registrations of one id may be undone in any order: the key-code handler takes a callback
// out wherever it stands. Window thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/VFMI/IKeyCodeHandler.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"

namespace UICUtil {

class CUIVFMActionDelegator : public UICI::IUIReactive, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kTickMs = 100;
    static constexpr std::int32_t kMachineLockedSubMode = 158;
    static constexpr std::int32_t kUnlockFunction = 41;

    class CActionDelegator;

    // One registration of a delegator with the key-code handler.
    class CVirtualFunctionAdapter : public VFMI::CVirtualFunctionCB {
    public:
        // Registers itself for the id (null handler or delegator: a failed check).
        CVirtualFunctionAdapter(VFMI::IKeyCodeHandler* handler, std::int32_t functionId, CActionDelegator* delegator);
        ~CVirtualFunctionAdapter() override;
        CVirtualFunctionAdapter(const CVirtualFunctionAdapter&) = delete;
        CVirtualFunctionAdapter& operator=(const CVirtualFunctionAdapter&) = delete;
        // Passes the function on unless the machine is locked (function 41 always passes).
        bool onVirtualFunction() override;

    private:
        std::int32_t m_functionId;
        CActionDelegator* m_delegator;
        VFMI::IKeyCodeHandler* m_handler;
    };

    // One served function: a plain one runs its action on the press id; a repeating one also
    // repeats it while held and stops on the release id.
    class CActionDelegator {
    public:
        CActionDelegator(VFMI::IKeyCodeHandler* handler, std::int32_t functionId, UICI::IUIAction* action);
        // An interval of 0 is a failed check.
        CActionDelegator(VFMI::IKeyCodeHandler* handler, std::int32_t pressId, std::int32_t releaseId,
                         std::uint32_t repeatInterval, UICI::IUIAction* action);
        ~CActionDelegator();
        CActionDelegator(const CActionDelegator&) = delete;
        CActionDelegator& operator=(const CActionDelegator&) = delete;

        // An id that is neither the press nor the release id is a failed check.
        void onVirtualFunction(std::int32_t functionId);
        void onTick(std::uint32_t elapsedMs);
        // Disabling also ends a repetition under way.
        void setEnabled(bool enabled);
        bool isEnabled() const { return m_enabled; }
        std::int32_t getFunctionId() const { return m_pressFunctionId; }
        bool isRepeating() const { return m_countdown != 0; }
        UICI::IUIAction* getAction() const { return m_action.get(); }

    private:
        void run();

        bool m_enabled = true;
        std::uint32_t m_repeatInterval = 0;
        std::uint32_t m_countdown = 0;
        std::int32_t m_pressFunctionId;
        std::int32_t m_releaseFunctionId = 0;
        MMU::CRcPtr<UICI::IUIAction> m_action;
        std::vector<std::unique_ptr<CVirtualFunctionAdapter>> m_adapters;
    };

    // The pushed delegators of one function id; only the top one is enabled.
    class CActionDelegatorStack {
    public:
        CActionDelegatorStack(VFMI::IKeyCodeHandler* handler, std::int32_t functionId);
        ~CActionDelegatorStack();
        CActionDelegatorStack(const CActionDelegatorStack&) = delete;
        CActionDelegatorStack& operator=(const CActionDelegatorStack&) = delete;

        void push(UICI::IUIAction* action);
        void pushRepeatable(std::int32_t releaseId, std::uint32_t repeatInterval, UICI::IUIAction* action);
        // Deletes the top and enables the new one.
        void pop();
        // Deletes the delegator of the action pushed last, wherever it stands (the one below
        // it is enabled when it was the top); nothing when none has the action.
        void remove(UICI::IUIAction* action);
        void setEnabled(bool enabled);
        CActionDelegator* top() const { return m_delegators.empty() ? nullptr : m_delegators.back().get(); }
        bool isEmpty() const { return m_delegators.empty(); }
        std::size_t size() const { return m_delegators.size(); }

    private:
        void push(std::unique_ptr<CActionDelegator> delegator);

        std::vector<std::unique_ptr<CActionDelegator>> m_delegators;
        std::int32_t m_functionId;
        VFMI::IKeyCodeHandler* m_handler;
    };

    // Actions that let a widget drive the stacks; each holds its action, none the delegator.
    class CActionPushAction : public UICI::IUIAction {
    public:
        CActionPushAction(CUIVFMActionDelegator* delegator, std::int32_t functionId, UICI::IUIAction* action);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CUIVFMActionDelegator* m_delegator;
        std::int32_t m_functionId;
        MMU::CRcPtr<UICI::IUIAction> m_action;
    };

    class CActionPushRepeatableAction : public UICI::IUIAction {
    public:
        CActionPushRepeatableAction(CUIVFMActionDelegator* delegator, std::int32_t pressId, std::int32_t releaseId,
                                    std::uint32_t repeatInterval, UICI::IUIAction* action);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CUIVFMActionDelegator* m_delegator;
        std::int32_t m_pressId;
        std::int32_t m_releaseId;
        std::uint32_t m_repeatInterval;
        MMU::CRcPtr<UICI::IUIAction> m_action;
    };

    // Without an action it pops the top; with one, that action's delegator.
    class CActionPopAction : public UICI::IUIAction {
    public:
        CActionPopAction(CUIVFMActionDelegator* delegator, std::int32_t functionId, UICI::IUIAction* action = nullptr);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CUIVFMActionDelegator* m_delegator;
        std::int32_t m_functionId;
        MMU::CRcPtr<UICI::IUIAction> m_action;
    };

    // On the thread, with no key-code handler until create.
    explicit CUIVFMActionDelegator(OXF::OMThread* thread);
    ~CUIVFMActionDelegator() override;

    // Base level (until deinitialisation).
    void addActionDelegator(std::int32_t functionId, UICI::IUIAction* action);
    void addRepeatableActionDelegator(std::int32_t pressId, std::int32_t releaseId, std::uint32_t repeatInterval,
                                      UICI::IUIAction* action);
    // Every base-level delegator of the id; the stacks stay.
    void removeActionDelegator(std::int32_t functionId);
    // Stack level (the stack of the id is made on the first push).
    void pushActionDelegator(std::int32_t functionId, UICI::IUIAction* action);
    void pushRepeatableActionDelegator(std::int32_t pressId, std::int32_t releaseId, std::uint32_t repeatInterval,
                                       UICI::IUIAction* action);
    void popActionDelegator(std::int32_t functionId);
    // The delegator of the action on the id's stack, wherever it stands.
    void popActionDelegator(std::int32_t functionId, UICI::IUIAction* action);
    // Every base-level delegator and the top of every stack.
    void setEnabled(bool enabled);

    // New actions bound to this delegator; the caller takes the first reference.
    UICI::IUIAction* createActionPushAction(std::int32_t functionId, UICI::IUIAction* action);
    UICI::IUIAction* createActionPushRepeatableAction(std::int32_t pressId, std::int32_t releaseId,
                                                      std::uint32_t repeatInterval, UICI::IUIAction* action);
    UICI::IUIAction* createActionPopAction(std::int32_t functionId);
    UICI::IUIAction* createActionPopAction(std::int32_t functionId, UICI::IUIAction* action);

    // Makes the key-code handler.
    bool create() override;
    bool connect() override;
    // Moves the key-code handler to the thread and starts it.
    bool startOnThread(OXF::OMThread* thread) override;
    // Starts the 100 ms timer.
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    // Stops the timer and deletes every delegator and stack.
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    // Deletes the key-code handler.
    void onTerminate() override;
    // The timer: ticks the base-level delegators and the tops of the stacks.
    void receive(const MSGI::CMsgTimer& tick) override;

    VFMI::IKeyCodeHandler* getKeyCodeHandler() const { return m_keyCodeHandler; }
    std::size_t getBaseDelegatorCount() const { return m_baseDelegators.size(); }
    // The number of delegators pushed for the id (0 without a stack).
    std::size_t getPushedCount(std::int32_t functionId) const
    {
        const auto found = m_stacks.find(functionId);
        return found == m_stacks.end() ? 0 : found->second->size();
    }

private:
    void clearDelegators();

    VFMI::IKeyCodeHandler* m_keyCodeHandler = nullptr;
    std::vector<std::unique_ptr<CActionDelegator>> m_baseDelegators;
    std::map<std::int32_t, std::unique_ptr<CActionDelegatorStack>> m_stacks;
};

}  // namespace UICUtil
