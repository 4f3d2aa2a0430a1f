// The condition items the user has to see: an item reported violated while the condition state
// cache holds it unfulfilled is listed once (items 4 and 9 never), and leaves the list when it is
// reported fulfilled. A thread break (exception 19 on the bus) lists UpperThreadInserted (34) and
// reports it not fulfilled; a thread run-out (20) lists LowerThreadInserted (36).
//
// OK confirms every listed item that waits for a confirmation and reports item 34 fulfilled again
// (the user re-threaded); the list then follows the condition servers. Cancel cancels every listed
// item and empties the list; a cancelled FeedDogRaised (20) switches the feed-dog monitor
// (parameter 91) off until the next stitch combination is loaded (bus kind 24). Both report item
// 34 fulfilled again when the cache holds it unfulfilled: no thread sensor reports it otherwise.
//
// A reactive UI object with a bus handler (kinds 1 and 24, handled while ready) and a value
// model: maximum = number of entries, minimum 1, item model n = the n-th entry (from 1). The
// typed condition messages are handled whenever they arrive. Made with new; window thread.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelViolatedConditions : public UICI::IUIReactiveAndMsgHandler,
                                   public UIF::CUIFValueModel,
                                   public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                   public CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedReceiver,
                                   public CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedSender,
                                   public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver,
                                   public CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledSender,
                                   public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    static constexpr std::size_t kMaxName = 99;
    static constexpr std::int32_t kFeedDogMonitorParameter = 91;
    static constexpr std::int32_t kLowerThreadMonitorParameter = 89;
    static constexpr std::int32_t kUpperThreadMonitorParameter = 90;
    static constexpr std::int32_t kValidEbyStitchPos = 4;
    static constexpr std::int32_t kEmbroideryModuleCalibrated = 9;
    static constexpr std::int32_t kFeedDogRaised = 20;
    static constexpr std::int32_t kUpperThreadInserted = 34;
    static constexpr std::int32_t kLowerThreadInserted = 36;

    // One listed item: its value is the item number, its text the item's name.
    class CCondition : public UIF::CUIFValueModel {
    public:
        explicit CCondition(std::int32_t item);
        std::int32_t getItem() const { return m_item; }
        const char* getConditionName() const { return m_name; }
        // From the condition state cache (false for an item never reported).
        bool needsConfirmation() const;
        float getValue() override { return static_cast<float>(m_item); }
        float getNumericValue() override { return getValue(); }
        UIF::IUIFTextProvider* getValueTextProvider() override;

    private:
        std::int32_t m_item;
        char m_name[kMaxName + 1];
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
    };

    // 1 while a listed item needs confirmation, else 0; enabled exactly then.
    class CModelNeedsUserConfirmation : public UIF::CUIFValueModel {
    public:
        // A failed check without a model; the model is not counted (it holds this one).
        explicit CModelNeedsUserConfirmation(CUIModelViolatedConditions* model);
        float getValue() override;
        float getNumericValue() override { return getValue(); }
        float getMin() override { return 0.0f; }
        float getMax() override { return 1.0f; }
        bool isEnabled() override { return getValue() == 1.0f; }

    private:
        CUIModelViolatedConditions* m_model;
    };

    // Runs the model's OK or Cancel (the value is ignored).
    class CActionConfirm : public UICI::IUIAction {
    public:
        CActionConfirm(CUIModelViolatedConditions* model, bool ok);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CUIModelViolatedConditions* m_model;
        bool m_ok;
    };
    using CActionConfirmOK = CActionConfirm;
    using CActionConfirmCancel = CActionConfirm;

    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    explicit CUIModelViolatedConditions(OXF::OMThread* thread);
    ~CUIModelViolatedConditions() override;

    CActionConfirm* getActionConfirmOK() { return m_okAction.get(); }
    CActionConfirm* getActionConfirmCancel() { return m_cancelAction.get(); }
    CModelNeedsUserConfirmation* getModelNeedsUserConfirmation() { return m_needsConfirmation.get(); }
    std::size_t getCount() const { return m_conditions.size(); }
    bool isFeedDogMonitorOff() const { return m_feedDogMonitorOff; }
    bool anyNeedsConfirmation() const;
    // The effective values of parameters 89 and 90 (false when none was announced).
    static bool isLowerThreadMonitorOn();
    static bool isUpperThreadMonitorOn();

    void ok();
    void cancel();

    float getMax() override { return static_cast<float>(m_conditions.size()); }
    float getMin() override { return 1.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;

    void receive(const CCVI::CMsgCCVConditionItemViolated& message) override;
    void receive(const CCVI::CMsgCCVConditionItemStateChanged& message) override;
    void onMsgException(const MSBI::CMsgException& message) override;
    void onMsgSewLoadNewCombination(const MSBI::CMsgSewLoadNewCombination& message) override;

    bool create() override;
    bool startOnThread(OXF::OMThread* thread) override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override {}
    void onTerminate() override {}
    void deleteSelf() override;
    std::string getName() const override { return "CUIModelViolatedConditions"; }

protected:
    void terminateThing() override;

private:
    void update(std::int32_t item, bool remove);
    void notifyBoth();
    void reportUpperThread(bool fulfilled);

    std::vector<MMU::CRcPtr<CCondition>> m_conditions;
    bool m_feedDogMonitorOff = false;
    MMU::CRcPtr<CActionConfirm> m_okAction;
    MMU::CRcPtr<CActionConfirm> m_cancelAction;
    MMU::CRcPtr<CModelNeedsUserConfirmation> m_needsConfirmation;
};

}  // namespace UICUtil
