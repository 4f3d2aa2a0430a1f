// The machine's exceptions as the display lists them: every CMsgException of the application bus
// (kind 1) is appended, in arrival order, with its code, type and the first 99 characters of its
// text, except the codes that reach the user as violated conditions or not at all (8, 19, 20,
// 28). A low-memory exception (31) frees the loaded pictures and asks for the help page
// "htm://w4742.htm" in a box instead. The exception window shows the list while it is not empty;
// the OK action empties it (nothing is sent to the machine).
//
// The same exception raised twice is listed twice; the list keeps at most kMaxExceptions
// entries (the oldest go), so a flood of exceptions cannot grow it without bound.
//
// A reactive UI object with a bus handler and a value model: maximum = number of entries,
// minimum 1, item model n = the n-th entry (from 1). Create takes a reference to the model and
// makes the OK action; when the last reference goes the reactive part is asked to terminate.
// Made with new; handled on the window thread.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelExceptions : public UICI::IUIReactiveAndMsgHandler,
                           public UIF::CUIFValueModel,
                           public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender {
public:
    static constexpr std::size_t kMaxText = 99;
    static constexpr std::size_t kMaxExceptions = 100;
    static constexpr std::int32_t kLowMemory = 31;
    static constexpr const char* kLowMemoryPage = "htm://w4742.htm";

    // One listed exception; its text is the exception's text.
    class CException : public UIF::CUIFSimpleTextPresentationModel {
    public:
        CException(std::int32_t code, std::int32_t type, const char* text);
        std::int32_t getCode() const { return m_code; }
        std::int32_t getType() const { return m_type; }
        const char* getText() const { return m_text; }

    private:
        std::int32_t m_code;
        std::int32_t m_type;
        char m_text[kMaxText + 1];
    };

    class CActionConfirmOK : public UICI::IUIAction {
    public:
        // A failed check without a model; the model is not counted (it holds the action).
        explicit CActionConfirmOK(CUIModelExceptions* model);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CUIModelExceptions* m_model;
    };

    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    // Whether the model lists an exception of that code.
    static bool isListed(std::int32_t code);

    explicit CUIModelExceptions(OXF::OMThread* thread);
    ~CUIModelExceptions() override;

    CActionConfirmOK* getActionConfirmOK() { return m_confirmAction.get(); }
    std::size_t getCount() const { return m_exceptions.size(); }
    // Empties the list and notifies.
    void confirm();

    float getMax() override { return static_cast<float>(m_exceptions.size()); }
    float getMin() override { return 1.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;

    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override {}
    void onTerminate() override {}
    void deleteSelf() override;
    std::string getName() const override { return "CUIModelExceptions"; }

    void onMsgException(const MSBI::CMsgException& message) override;

protected:
    void terminateThing() override;

private:
    void clear();

    std::vector<MMU::CRcPtr<CException>> m_exceptions;
    MMU::CRcPtr<CActionConfirmOK> m_confirmAction;
};

}  // namespace UICUtil
