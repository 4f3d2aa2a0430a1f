// The logic half of the display's message box: one modal box of a kind 0 to 12 (a message, a
// confirmation, a text or number entry, a help page) that returns the user's answer (0
// confirmed, 1 not) and, for the entry kinds 5, 6 and 12, writes the confirmed entry into the
// TEMP layer of the caller's parameter. The main UI derives the look (createContent) and
// registers the one factory through which every part of the display opens boxes:
//
//     if (IUIWinMsgBox::execute(1, "Replace the needle?", nullptr, nullptr) == 0) ...
//
// A close request (CMsgUICMessageBoxClose) with BoxId 0 or below ends every open box with 1.
// While a box is shown it takes the PC's keys (MsgBoxKeys.h): Return and Escape stand for its
// confirm and cancel (or close) buttons where its page has them, and an entry page takes typed
// characters into its entry. Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICUtil/CUIModelText.h"

class PegThing;

namespace UIF {
class CUIFDefaultValueModel;
class CUIFPresentationModel;
class CUIFSimpleTextPresentationModel;
class CUIFValueModel;
class IUIFActionCB;
}  // namespace UIF

namespace UICUtil {

class IUIWinMsgBox : public UICI::IUIWinAdapter,
                     public CUIModelText::ITextCB,
                     public UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseReceiver {
public:
    static constexpr std::int32_t kConfirmed = 0;
    static constexpr std::int32_t kNotConfirmed = 1;
    static constexpr std::int32_t kMaxKind = 12;
    static constexpr std::int32_t kThumbnailParameter = 44;
    static constexpr std::int32_t kScratchTextParameter = 234;

    // The one factory of the process: builds a box, writes its address into the open-box
    // field while it runs, runs it and destroys it.
    class IFactory {
    public:
        virtual ~IFactory() = default;
        virtual std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter,
                                     IUIWinMsgBox** openBox) = 0;
        // Takes the factory over; a second one replaces (and deletes) the first.
        static void setInstance(IFactory* factory);
        static void deleteInstance();
        static IFactory* getInstance();
    };

    // Ends its box with its code.
    class CConfirmationAction : public UICI::IUIAction {
    public:
        CConfirmationAction(IUIWinMsgBox* box, std::int32_t code);
        using IUIAction::execute;
        void execute(float) override;

    private:
        IUIWinMsgBox* m_box;
        std::int32_t m_code;
    };

    // Edits one parameter in a kind 5 box and sends the confirmed value as a change request.
    class CActionChangeParam : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        CActionChangeParam(std::int32_t id, UIF::IUIFActionCB* afterConfirm, UIF::IUIFActionCB* afterCancel);
        ~CActionChangeParam() override;
        using IUIAction::execute;
        void execute(float) override;

    private:
        std::int32_t m_id;
        UIF::IUIFActionCB* m_afterConfirm;
        UIF::IUIFActionCB* m_afterCancel;
    };

    // Edits the item of a string-vector parameter that the index model names (below 0 or past
    // the end: a new item at the end).
    class CActionChangeStringVectorParam : public UICI::IUIAction,
                                           public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    public:
        CActionChangeStringVectorParam(std::int32_t id, UIF::CUIFValueModel* index);
        ~CActionChangeStringVectorParam() override;
        using IUIAction::execute;
        void execute(float) override;

    private:
        std::int32_t m_id;
        UIF::CUIFValueModel* m_index;
    };

    IUIWinMsgBox(std::int32_t kind, const char* text, PARI::CParameter* parameter);
    ~IUIWinMsgBox() override;

    // Through the registered factory (none is a failed check).
    static std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, IUIWinMsgBox** openBox);
    // The same for a secret entry (a PIN): the box shows a '*' for each character typed.
    static std::int32_t executeMasked(std::int32_t kind, const char* text, PARI::CParameter* parameter,
                                      IUIWinMsgBox** openBox = nullptr);

    // Shows the box modally over the display the first time; the result.
    virtual std::int32_t doModal();
    // Stores the code (an entry kind confirmed finishes its entry first) and closes the box; a
    // confirmed entry that the box does not accept changes nothing.
    void endModal(std::int32_t code);
    // A key of the PC's keyboard (a kit key value) on the page the box shows.
    void takeKey(std::int32_t key);
    void close() override;
    // The box's content; the box's models and actions bind to it.
    virtual PegThing* createContent() = 0;

    void onTextFinished(const CUIModelText::ParameterPtr& value) override;
    void receive(const UICI::CMsgUICMessageBoxClose& message) override;

    UIF::CUIFDefaultValueModel* getModelKind() const { return m_kindModel; }
    CUIModelText* getModelInput() const { return m_input; }
    // The text model, or the input model for a page text or a thumbnail parameter.
    UIF::CUIFPresentationModel* getModelContent();
    const std::string& getText() const { return m_text; }
    std::int32_t getKind() const { return m_kind; }
    std::int32_t getResult() const { return m_result; }
    bool isShown() const { return m_shown; }

    // New actions; the caller takes the first reference.
    UICI::IUIAction* createConfirmationAction(std::int32_t code);
    static UICI::IUIAction* createActionChangeParam(std::int32_t id, UIF::IUIFActionCB* afterConfirm = nullptr,
                                                   UIF::IUIFActionCB* afterCancel = nullptr);
    static UICI::IUIAction* createActionChangeStringVectorParam(std::int32_t id, UIF::CUIFValueModel* index);

protected:
    // Whether a confirmed entry may finish; false keeps the box open and the entry as it is.
    virtual bool acceptsEntry() { return true; }

private:
    class CBoxDialog;

    std::int32_t m_result = kNotConfirmed;
    std::int32_t m_kind;
    bool m_shown = false;
    MMU::CRcPtr<PARI::CParameter> m_parameter;
    PegThing* m_content = nullptr;
    std::string m_text;
    CUIModelText* m_input;
    UIF::CUIFDefaultValueModel* m_kindModel;
    UIF::CUIFSimpleTextPresentationModel* m_textModel;
};

}  // namespace UICUtil
