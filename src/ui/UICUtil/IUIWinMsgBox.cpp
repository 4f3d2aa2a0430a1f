/*
 * Runs the modal message boxes and the actions that use them to change parameters. A static
 * execute passes through the installed factory to a box, whose doModal builds the content and
 * loops in a dialog until endModal stores the result and closes it. Keys arrive through the dialog
 * and end the box or edit the input model. For entry boxes, confirming finishes the input, and the
 * value lands in the Temp layer of the caller's parameter, where the two change actions pick it up
 * before sending it on.
 */
#include "ui/UICUtil/IUIWinMsgBox.h"

#include <memory>
#include <utility>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CVariant.h"
#include "platform/peg/PegMessage.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegThing.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICUtil/MsgBoxKeys.h"
#include "ui/UIF/CUIFDialog.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

namespace {

constexpr const char* kMsgBoxPagePrefix = "htm://";

std::unique_ptr<IUIWinMsgBox::IFactory>& factorySlot()
{
    // Built on first use, so a factory may be installed during static initialisation; the slot
    // owns it.
    static std::unique_ptr<IUIWinMsgBox::IFactory> factory;
    return factory;
}

// Set while executeMasked opens its box; the box made then takes it.
bool g_maskNextBoxEntry = false;

bool isEntryKind(std::int32_t kind)
{
    // The kinds whose confirmation has to pass acceptsEntry and finish the input.
    return kind == 5 || kind == 6 || kind == 12;
}

}  // namespace

// The box's dialog. While it runs it has the kit's input focus, so that the PC's keys reach the
// box wherever the display sits; it takes them while it is the top one of its window.
class IUIWinMsgBox::CBoxDialog final : public UIF::CUIFDialog {
public:
    CBoxDialog(IUIWinMsgBox& box, PegThing* content) : CUIFDialog(content), m_box(box) {}
    int execute(PegThing* window)
    {
        PegPresentationManager* presentation = Presentation();
        PegThing* before = presentation != nullptr ? presentation->GetInputFocus() : nullptr;
        if (presentation != nullptr) presentation->SetInputFocus(this);
        // Focus is handed back only if this dialog still has it, so a change made meanwhile
        // stands. With box B opened over box A, B remembers A's dialog and returns the focus to
        // it.
        const int result = executeFullScreen(window);
        // Boxes nest: the one below, or what had the focus, gets it back.
        if (presentation != nullptr && presentation->GetInputFocus() == this) presentation->SetInputFocus(before);
        return result;
    }
    int Message(const PegMessage& mesg) override
    {
        // Keys taken by the box do not reach the base class; a covered or hidden dialog leaves
        // them to it.
        if (mesg.wType == PM_KEY && isOnTop()) {
            m_box.takeKey(mesg.lData);
            return 0;
        }
        return CUIFDialog::Message(mesg);
    }

private:
    bool isOnTop() { return StatusIs(PSF_VISIBLE) && Parent() != nullptr && Parent()->First() == this; }

    IUIWinMsgBox& m_box;
};

void IUIWinMsgBox::IFactory::setInstance(IFactory* factory)
{
    factorySlot().reset(factory);
}

void IUIWinMsgBox::IFactory::deleteInstance()
{
    factorySlot().reset();
}

IUIWinMsgBox::IFactory* IUIWinMsgBox::IFactory::getInstance()
{
    return factorySlot().get();
}

// m_text must stay declared before m_textModel, whose initialiser reads it. The three models are
// counted by hand: each addRef here is matched by a release in the destructor.
IUIWinMsgBox::IUIWinMsgBox(std::int32_t kind, const char* text, PARI::CParameter* parameter)
    : m_kind(kind),
      m_parameter(parameter),
      m_text(text == nullptr ? "" : text),
      m_input(new CUIModelText(CUIModelText::kTextMode)),
      m_kindModel(new UIF::CUIFDefaultValueModel(float(kind))),
      m_textModel(new UIF::CUIFSimpleTextPresentationModel(m_text.c_str(), true))
{
    m_input->addRef();
    m_kindModel->addRef();
    m_textModel->addRef();
    m_kindModel->setMax(float(kMaxKind));
    m_input->addTextCB(this);
    m_input->setParameter(m_parameter);
    if (kind == 6) m_input->setReplaceOnInput();
    // Reading the flag also clears it, so a box opened from within a masked one is not masked.
    m_input->setMasked(std::exchange(g_maskNextBoxEntry, false));
}

IUIWinMsgBox::~IUIWinMsgBox()
{
    leave();
    m_textModel->release();
    // Removed before the release, because the input model may live on in other hands and would
    // call back into a dead box.
    m_input->removeTextCB(this);
    m_input->release();
    m_kindModel->release();
}

std::int32_t IUIWinMsgBox::execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, IUIWinMsgBox** openBox)
{
    IFactory* factory = IFactory::getInstance();
    QEL_ASSERT(factory != nullptr);
    return factory->execute(kind, text, parameter, openBox);
}

std::int32_t IUIWinMsgBox::executeMasked(std::int32_t kind, const char* text, PARI::CParameter* parameter,
                                         IUIWinMsgBox** openBox)
{
    g_maskNextBoxEntry = true;
    const std::int32_t result = execute(kind, text, parameter, openBox);
    // Cleared again for the case that no box was made to take it; otherwise the next unrelated box
    // would be masked.
    g_maskNextBoxEntry = false;
    return result;
}

std::int32_t IUIWinMsgBox::doModal()
{
    // A box that has been ended but whose loop has not returned still has its content; it too is
    // refused a second run.
    if (m_shown || m_content != nullptr) return m_result;
    m_shown = true;
    m_content = createContent();
    PegThing* window = currentWindow();
    if (m_content == nullptr || window == nullptr) {
        m_shown = false;
        return m_result;
    }
    auto dialog = std::make_unique<CBoxDialog>(*this, m_content);
    // Ending the box while its content was being created has cleared m_shown; the loop is then
    // skipped and the result already set is returned.
    if (m_shown) dialog->execute(window);
    m_shown = false;
    m_content = nullptr;
    return m_result;
}

void IUIWinMsgBox::endModal(std::int32_t code)
{
    const bool finishing = isEntryKind(m_kind) && code == kConfirmed;
    // A refused entry leaves the box open and the result as it was.
    if (finishing && !acceptsEntry()) return;
    m_result = code;
    // Finishing comes before closing, so the entered value is in the parameter by the time the
    // caller gets the result. Other codes skip it and leave the parameter unwritten here.
    if (finishing) m_input->finish();
    close();
}

void IUIWinMsgBox::takeKey(std::int32_t key)
{
    // Taken from the kind model at each key and not from m_kind, so a change of the model's value
    // counts from the next key on.
    const CMsgBoxKey action = msgBoxKeyOf(PARI::CVariant::truncateToLong(m_kindModel->getValue()), key);
    switch (action.kind) {
    case CMsgBoxKey::kEnd: endModal(action.result); break;
    case CMsgBoxKey::kType: m_input->addText(action.text.c_str()); break;
    case CMsgBoxKey::kBackSpace: m_input->backSpace(); break;
    case CMsgBoxKey::kNone: break;
    }
}

void IUIWinMsgBox::close()
{
    // Makes repeated calls harmless: only the first posts a close. A placed content stays in
    // m_content until doModal's loop returns.
    if (!m_shown) return;
    m_shown = false;
    PegThing* content = m_content;
    // One never placed goes at once.
    if (content != nullptr && content->Parent() == nullptr) m_content = nullptr;
    closeContent(content);
}

void IUIWinMsgBox::onTextFinished(const CUIModelText::ParameterPtr& value)
{
    if (m_parameter.isNull()) return;
    const PARI::CVariant* entered = value.isNull() ? nullptr : value->getValue(PARI::CParameter::Temp, true);
    // An empty entry removes the Temp layer instead of storing an empty value; any other is
    // copied, so the parameter owns its own variant.
    if (entered == nullptr || entered->isEmpty()) {
        m_parameter->clearLayer(PARI::CParameter::Temp);
    } else {
        m_parameter->setTemp(new PARI::CVariant(*entered));
    }
}

void IUIWinMsgBox::receive(const UICI::CMsgUICMessageBoxClose& message)
{
    // An id of 0 or below closes this box unconfirmed; a positive one, such as 3, is ignored.
    if (message.getBoxId() <= 0) endModal(kNotConfirmed);
}

UIF::CUIFPresentationModel* IUIWinMsgBox::getModelContent()
{
    if (!m_parameter.isNull() && m_parameter->getId() == kThumbnailParameter) return m_input;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // Such a page address is handed over through the input model, plain text through the text
    // model.
    if (m_text.rfind(kMsgBoxPagePrefix, 0) != 0) return m_textModel;
    m_input->setText(m_text.c_str());
    return m_input;
}

UICI::IUIAction* IUIWinMsgBox::createConfirmationAction(std::int32_t code)
{
    return new CConfirmationAction(this, code);
}

UICI::IUIAction* IUIWinMsgBox::createActionChangeParam(std::int32_t id, UIF::IUIFActionCB* afterConfirm,
                                                       UIF::IUIFActionCB* afterCancel)
{
    return new CActionChangeParam(id, afterConfirm, afterCancel);
}

UICI::IUIAction* IUIWinMsgBox::createActionChangeStringVectorParam(std::int32_t id, UIF::CUIFValueModel* index)
{
    return new CActionChangeStringVectorParam(id, index);
}

IUIWinMsgBox::CConfirmationAction::CConfirmationAction(IUIWinMsgBox* box, std::int32_t code) : m_box(box), m_code(code)
{
    QEL_ASSERT(box != nullptr);
}

void IUIWinMsgBox::CConfirmationAction::execute(float)
{
    m_box->endModal(m_code);
}

IUIWinMsgBox::CActionChangeParam::CActionChangeParam(std::int32_t id, UIF::IUIFActionCB* afterConfirm,
                                                     UIF::IUIFActionCB* afterCancel)
    : m_id(id), m_afterConfirm(afterConfirm), m_afterCancel(afterCancel)
{
    if (m_afterConfirm != nullptr) m_afterConfirm->addRef();
    if (m_afterCancel != nullptr) m_afterCancel->addRef();
}

IUIWinMsgBox::CActionChangeParam::~CActionChangeParam()
{
    if (m_afterConfirm != nullptr) m_afterConfirm->release();
    if (m_afterCancel != nullptr) m_afterCancel->release();
}

void IUIWinMsgBox::CActionChangeParam::execute(float)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(m_id);
    // The box edits a clone, so cancelling leaves the last reported parameter as it was. If none
    // was reported yet, it starts from an empty one with the same id.
    MMU::CRcPtr<PARI::CParameter> work(last.isNull() ? new PARI::CParameter(m_id) : last->clone());
    if (IUIWinMsgBox::execute(5, nullptr, work.get(), nullptr) != kConfirmed) {
        if (m_afterCancel != nullptr) m_afterCancel->execute(static_cast<PegThing*>(nullptr));
        return;
    }
    // The request holds the entered value alone, as its value, so that every form of the message
    // carries it (the object XML of the message gateway streams that layer only).
    const PARI::CVariant* entered = work->getValue(PARI::CParameter::Temp, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(m_id, entered != nullptr ? new PARI::CVariant(*entered) : nullptr)));
    if (m_afterConfirm != nullptr) m_afterConfirm->execute(static_cast<PegThing*>(nullptr));
}

IUIWinMsgBox::CActionChangeStringVectorParam::CActionChangeStringVectorParam(std::int32_t id, UIF::CUIFValueModel* index)
    : m_id(id), m_index(index)
{
    QEL_ASSERT(index != nullptr);
    m_index->addRef();
}

IUIWinMsgBox::CActionChangeStringVectorParam::~CActionChangeStringVectorParam()
{
    m_index->release();
}

void IUIWinMsgBox::CActionChangeStringVectorParam::execute(float)
{
    const float raw = m_index->getValue();
    // The limits are tested before the cast, since converting a float that does not fit is
    // undefined. Not-a-number becomes 0, 2.9 becomes 2, and values far below or above the 32-bit
    // range become -1 or INT32_MAX. Exactly 2147483648 passes the test, which the 64-bit type can
    // hold.
    const std::int64_t index = raw != raw ? 0 : raw < -2147483648.0f ? -1 : raw > 2147483647.0f ? INT32_MAX : std::int64_t(raw);
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(m_id);
    const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
    std::vector<std::string> list;
    MMU::CRcPtr<PARI::CParameter> work;
    // With a list of 3, index 1 offers the second text for editing, while index 3 leaves work
    // null. A value that is not a string list leaves it null as well. Without any value the box
    // starts from an empty text, whatever the index.
    if (value != nullptr && !value->isEmpty()) {
        if (value->isStringVector()) {
            list = value->getStringVector();
            if (index >= 0 && index < std::int64_t(list.size())) {
                work = new PARI::CParameter(kScratchTextParameter, new PARI::CVariant(list[std::size_t(index)]));
            }
        }
    } else {
        work = new PARI::CParameter(kScratchTextParameter, new PARI::CVariant(std::string()));
    }
    // The box is shown even when work is null; its answer then changes nothing.
    const std::int32_t result = IUIWinMsgBox::execute(5, nullptr, work.get(), nullptr);
    if (result != kConfirmed || work.isNull()) return;
    const PARI::CVariant* entered = work->getValue(PARI::CParameter::Temp, true);
    if (entered == nullptr || entered->isEmpty()) return;
    // The box wrote to the scratch parameter only; anything but a string counts as empty text.
    const std::string text = entered->isString() ? entered->getString() : std::string();
    if (index >= 0 && index < std::int64_t(list.size())) {
        list[std::size_t(index)] = text;
    } else {
        // Reached only with an empty list, because a filled one with an index outside it has
        // returned above. The text becomes the sole item, even for index 5.
        list.push_back(text);
    }
    // The whole list is sent under the real id, not just the changed item.
    send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(m_id, new PARI::CVariant(std::move(list)))));
}

}  // namespace UICUtil
