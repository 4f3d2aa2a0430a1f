// The model of a line of text the user types on the display: the input line of a message box
// with its keyboard and calculator, number entries, the setup calculator. It shows its text as
// a presentation model, may be bound to a machine parameter whose value it shows and into
// whose type it converts what is typed, and tells its callbacks (ITextCB) of every change and
// of the finished entry. A text "htm://<page>" shown by a panel turns into that page, which
// the increment knob then scrolls. Window thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UIF {
class CUIFValueModel;
class IUIFBitmapProvider;
}  // namespace UIF

namespace UICUtil {

class CUIModelText : public UICI::IUIThing,
                     public UIF::CUIFSimpleTextPresentationModel,
                     public MIEI::CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedReceiver {
public:
    using ParameterPtr = MMU::CRcPtr<PARI::CParameter>;

    static constexpr std::int32_t kTextMode = 0;
    static constexpr std::int32_t kCalculatorMode = 1;
    static constexpr std::size_t kMaxLength = 350;
    static constexpr std::int32_t kThumbnailParameter = 44;
    // Calculator operators; any other code evaluates without leaving one pending (6: equals).
    enum EOperator : std::int32_t { kClear = 1, kDivide = 2, kMultiply = 3, kSubtract = 4, kAdd = 5, kEquals = 6 };
    // What the calculator shows for a division by zero or a result beyond the float range; the
    // running result is then 0 and the next key typed replaces the text.
    static constexpr const char* kErrorText = "Error";

    class ITextCB {
    public:
        virtual ~ITextCB() = default;
        virtual void onTextChanged(const ParameterPtr&) {}
        virtual void onTextEmpty() {}
        virtual void onTextFinished(const ParameterPtr&) {}
        virtual void onValueChanged(float) {}
        virtual void onValueFinished(float) {}
    };

    // The keys' actions; each calls one operation of the model (which outlives it).
    class CActionAddText;
    class CActionBackSpace;
    class CActionClear;
    class CActionFinished;
    class CActionCalculatorOperation;

    explicit CUIModelText(std::int32_t mode);
    ~CUIModelText() override;

    // Unbinds the parameter and shows at most 349 characters of the text (null: empty).
    void setText(const char* text);
    void setParameter(const ParameterPtr& parameter);
    void addText(const char* text);
    void backSpace();
    void clear();
    void finish();
    void calculate(std::int32_t op);
    void setReplaceOnInput() { m_replaceOnInput = true; }
    bool isReplaceOnInput() const { return m_replaceOnInput; }
    // A masked model shows one '*' for each character of its text (a PIN being typed); the
    // text itself is unchanged.
    void setMasked(bool masked) { m_masked = masked; }
    bool isMasked() const { return m_masked; }
    UIF::IUIFTextProvider* getValueTextProvider() override;
    void addTextCB(ITextCB* callback);
    void removeTextCB(ITextCB* callback);

    const char* getText() const { return m_text; }
    const ParameterPtr& getParameter() const { return m_parameter; }
    UIF::CUIFValueModel* getScrollModel() const { return m_scrollModel; }

    // New actions; the caller takes the first reference.
    UICI::IUIAction* createActionAddText(const char* text);
    UICI::IUIAction* createActionBackSpace();
    UICI::IUIAction* createActionClear();
    UICI::IUIAction* createActionFinished();
    UICI::IUIAction* createActionCalculatorOperation(std::int32_t op);

    // The thing: create holds the model, terminate lets it go.
    bool create() override;
    void terminate() override;
    // The thumbnail of a bound parameter 44, or null.
    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    // A panel shows the page an "htm://" text names, once.
    void customizeWidget(UIF::CUIFWidget* widget) override;
    // The knob scrolls a shown page: one rotation moves it by 200.
    void receive(const MIEI::CMsgMIEEncoderValueChanged& message) override;

private:
    class CCalculator;
    class CMaskText;
    void notifyChange();
    void assign(const char* text, std::size_t limit);
    // The text converted to the bound parameter's type, or null.
    ParameterPtr parameterValue(bool& hasNumber, float& number) const;

    char m_text[kMaxLength + 1] = {};
    bool m_replaceOnInput = false;
    bool m_masked = false;
    MMU::CRcPtr<CMaskText> m_mask;
    ParameterPtr m_parameter;
    CCalculator* m_calculator = nullptr;
    UIF::IUIFBitmapProvider* m_thumbnail = nullptr;
    UIF::CUIFValueModel* m_scrollModel = nullptr;
    std::vector<ITextCB*> m_callbacks;
};

}  // namespace UICUtil
