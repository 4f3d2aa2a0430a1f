/*
 * Holds an editable text in a fixed buffer and reports its changes to text callbacks and to the
 * widgets observing the model. Key actions forward to the editing methods, and those end in
 * notifyChange, which also reads the text as a number and as a value of the parameter being
 * edited. In calculator mode an operation key hands the number to the calculator, which writes its
 * result back through the same editing methods. The model can also supply a thumbnail, or show a
 * page in a panel and scroll it by the encoder.
 */
#include "ui/UICUtil/CUIModelText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFVisualAspect.h"

namespace UICUtil {

namespace {

constexpr const char* kPagePrefix = "htm://";

bool isPage(const char* text)
{
    return std::strncmp(text, kPagePrefix, std::strlen(kPagePrefix)) == 0;
}

// "%d" of a whole number inside the 32-bit range, "%.0f" of a whole number beyond it, else
// "%.4f"; the value is finite.
void formatResult(float value, char* out, std::size_t size)
{
    const double v = value;
    // The range is tested before the cast, which is undefined beyond it. 3 gives "3", 3000000000
    // gives "3000000000" and 2.5 gives "2.5000".
    if (v >= -2147483648.0 && v < 2147483648.0 && std::trunc(v) == v) {
        std::snprintf(out, size, "%d", static_cast<std::int32_t>(v));
    } else if (std::trunc(v) == v) {
        std::snprintf(out, size, "%.0f", v);
    } else {
        std::snprintf(out, size, "%.4f", v);
    }
}

// Truncation toward zero held to the 32-bit range.
std::int32_t truncated(double value)
{
    const double v = std::trunc(value);
    // The negation also catches NaN, which becomes 0; anything at or below the lower limit becomes
    // INT32_MIN.
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// Evaluates strictly from left to right, one operation behind the keys: an operation waits in
// m_pending until its right operand arrives with the next key. For 6 / 3 +, the divide key stores
// 6, and the add key computes 6 / 3, shows 2 and leaves the addition waiting. There is no
// precedence, so 2 + 3 * 4 gives 20.
class CUIModelText::CCalculator {
public:
    explicit CCalculator(CUIModelText* model) : m_model(model) { QEL_ASSERT(model != nullptr); }

    void apply(std::int32_t op, float x)
    {
        m_operand = x;
        bool failed = false;
        switch (m_pending) {
        case kDivide:
            // Tested before dividing, so the accumulator never takes an infinity or NaN from a
            // zero operand.
            failed = m_operand == 0.0f;
            m_accumulator = failed ? 0.0f : m_accumulator / m_operand;
            break;
        case kMultiply: m_accumulator = m_operand * m_accumulator; break;
        case kSubtract: m_accumulator = m_accumulator - m_operand; break;
        case kAdd: m_accumulator = m_operand + m_accumulator; break;
        // With no arithmetic operation waiting, the operand itself becomes the result.
        default: m_accumulator = m_operand; break;
        }
        // The new operation is only noted here. After a failure it still applies, to the
        // accumulator's 0: adding 3 next gives 3.
        m_pending = op;
        // A division by zero or a result beyond the float range shows the error text and
        // starts again from 0.
        failed = failed || !std::isfinite(m_accumulator);
        if (op == kClear || failed) {
            m_accumulator = 0.0f;
            m_operand = 0.0f;
        }
        char text[64];
        if (failed) {
            std::snprintf(text, sizeof text, "%s", kErrorText);
        } else {
            formatResult(m_accumulator, text, sizeof text);
        }
        // The order matters: clear drops the replace flag, and addText would clear again if it
        // were set. Set last, it makes the next key start a new number instead of extending the
        // result.
        m_model->clear();
        m_model->addText(text);
        m_model->setReplaceOnInput();
    }

private:
    float m_accumulator = 0.0f;
    float m_operand = 0.0f;
    std::int32_t m_pending = 0;
    CUIModelText* m_model;
};

// The key actions.
class CUIModelText::CActionAddText : public UICI::IUIAction {
public:
    // Keeps the plain pointers to the model and the text, so both must outlive the action.
    CActionAddText(CUIModelText* model, const char* text) : m_model(model), m_text(text) { QEL_ASSERT(model != nullptr); }
    using IUIAction::execute;
    void execute(float) override { m_model->addText(m_text); }

private:
    CUIModelText* m_model;
    const char* m_text;
};

class CUIModelText::CActionBackSpace : public UICI::IUIAction {
public:
    explicit CActionBackSpace(CUIModelText* model) : m_model(model) { QEL_ASSERT(model != nullptr); }
    using IUIAction::execute;
    void execute(float) override { m_model->backSpace(); }

private:
    CUIModelText* m_model;
};

class CUIModelText::CActionClear : public UICI::IUIAction {
public:
    explicit CActionClear(CUIModelText* model) : m_model(model) { QEL_ASSERT(model != nullptr); }
    using IUIAction::execute;
    void execute(float) override { m_model->clear(); }

private:
    CUIModelText* m_model;
};

class CUIModelText::CActionFinished : public UICI::IUIAction {
public:
    explicit CActionFinished(CUIModelText* model) : m_model(model) { QEL_ASSERT(model != nullptr); }
    using IUIAction::execute;
    void execute(float) override { m_model->finish(); }

private:
    CUIModelText* m_model;
};

class CUIModelText::CActionCalculatorOperation : public UICI::IUIAction {
public:
    CActionCalculatorOperation(CUIModelText* model, std::int32_t op) : m_model(model), m_op(op)
    {
        QEL_ASSERT(model != nullptr);
    }
    using IUIAction::execute;
    void execute(float) override { m_model->calculate(m_op); }

private:
    CUIModelText* m_model;
    std::int32_t m_op;
};

// The mask of the model's text, made anew at each reading.
class CUIModelText::CMaskText : public UIF::IUIFTextProvider {
public:
    explicit CMaskText(const CUIModelText& model) : m_model(model) {}
    const char* getText() override
    {
        const std::size_t n = std::strlen(m_model.m_text);
        // One star stands for each byte, so a character reference such as "&#228;" shows as six.
        // The text has at most kMaxLength bytes, which leaves room for the terminator.
        std::memset(m_mask, '*', n);
        m_mask[n] = '\0';
        return m_mask;
    }

private:
    const CUIModelText& m_model;
    char m_mask[kMaxLength + 1] = {};
};

// CMaskText only stores the reference and reads the text later, so it can take the model while
// that is still being constructed.
CUIModelText::CUIModelText(std::int32_t mode) : CUIFSimpleTextPresentationModel(m_text, false), m_mask(new CMaskText(*this))
{
    if (mode == kCalculatorMode) {
        // The starting 0 is replaced by the first input: typing 5 gives "5", not "05".
        std::strcpy(m_text, "0");
        m_replaceOnInput = true;
        m_calculator = new CCalculator(this);
    }
}

CUIModelText::~CUIModelText()
{
    leave();
    // Gives back the references taken in getBitmapProvider and customizeWidget.
    if (m_thumbnail != nullptr) m_thumbnail->release();
    if (m_scrollModel != nullptr) m_scrollModel->release();
    delete m_calculator;
}

UIF::IUIFTextProvider* CUIModelText::getValueTextProvider()
{
    // Masking changes only what is displayed; callbacks and parameter values still use the real
    // text.
    return m_masked ? m_mask.get() : CUIFSimpleTextPresentationModel::getValueTextProvider();
}

void CUIModelText::assign(const char* text, std::size_t limit)
{
    // Null counts as empty. The limit leaves out the terminator, so the buffer must hold one byte
    // more.
    const std::size_t n = text == nullptr ? 0 : strnlen(text, limit);
    std::memcpy(m_text, text == nullptr ? "" : text, n);
    m_text[n] = '\0';
}

void CUIModelText::setText(const char* text)
{
    // Dropped before the notification, so callbacks get a null parameter value for plain text.
    m_parameter = nullptr;
    assign(text, kMaxLength - 1);
    notifyChange();
}

void CUIModelText::setParameter(const ParameterPtr& parameter)
{
    m_parameter = parameter;
    // Stays empty for a null parameter, an empty value or a type not handled below. The string of
    // the thumbnail parameter is left out too, because getBitmapProvider uses it to load an image.
    m_text[0] = '\0';
    const PARI::CVariant* value = parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    if (value != nullptr && !value->isEmpty()) {
        char number[64];
        if (value->isBool()) {
            assign(value->getBool() ? "true" : "false", kMaxLength - 1);
        } else if (value->isLong()) {
            std::snprintf(number, sizeof number, "%d", value->getLong());
            assign(number, kMaxLength - 1);
        } else if (value->isFloat()) {
            std::snprintf(number, sizeof number, "%.5f", double(value->getFloat()));
            assign(number, kMaxLength - 1);
        } else if (value->isString() && parameter->getId() != kThumbnailParameter) {
            assign(value->getString().c_str(), kMaxLength - 1);
        }
    }
    notifyChange();
}

void CUIModelText::addText(const char* text)
{
    // clear also resets the flag, so only the first input after a result replaces the text.
    if (m_replaceOnInput) clear();
    const std::size_t length = std::strlen(m_text);
    const std::size_t room = kMaxLength - length;
    std::size_t n = text == nullptr ? 0 : strnlen(text, room);
    // A character left at n means the text did not fit and was cut there.
    if (text != nullptr && text[n] != '\0') {
        // A numeric character reference cut by the limit is left out whole.
        std::size_t amp = n;
        while (amp > 0 && text[amp - 1] != '&') --amp;
        // With room for 4, "a&#228;" is first cut to "a&#2". The digits run up to the cut, so n
        // goes back to 1 and only "a" is added. A reference that ends before the cut stops the
        // digit scan early and is kept.
        if (amp > 0 && text[amp] == '#') {
            std::size_t i = amp + 1;
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
            if (i >= n) n = amp - 1;
        }
    }
    std::memcpy(m_text + length, text == nullptr ? "" : text, n);
    m_text[length + n] = '\0';
    notifyChange();
}

void CUIModelText::backSpace()
{
    const std::size_t length = std::strlen(m_text);
    // Nothing to remove, so no callback hears of it.
    if (length == 0) return;
    std::size_t cut = length - 1;
    if (m_text[cut] == ';') {
        // A numeric character reference "&#<digits>;" goes as a whole.
        std::size_t i = cut;
        while (i > 0 && m_text[i - 1] >= '0' && m_text[i - 1] <= '9') --i;
        // More digits than a 32-bit code holds make plain text.
        if (i > 0 && cut - i <= 10 && std::strtoull(m_text + i, nullptr, 10) <= 0xFFFFFFFFull) {
            // For "a&#228;" the digits start at 3 and the hash is at 2, so the cut moves to 1 and
            // "a" remains.
            const std::size_t hash = i - 1;
            if (m_text[hash] == '#' && hash > 0 && m_text[hash - 1] == '&') cut = hash - 1;
        }
    }
    m_text[cut] = '\0';
    notifyChange();
    if (m_text[0] == '\0') {
        // The loop runs over a copy, here and in the other notifications, so a callback may add or
        // remove callbacks meanwhile. One removed during the round is still called in it.
        for (ITextCB* callback : std::vector<ITextCB*>(m_callbacks)) callback->onTextEmpty();
    }
}

void CUIModelText::clear()
{
    m_text[0] = '\0';
    m_replaceOnInput = false;
    notifyChange();
    // Sent even if the text was empty before, unlike in backSpace, and after the change
    // notification.
    for (ITextCB* callback : std::vector<ITextCB*>(m_callbacks)) callback->onTextEmpty();
}

void CUIModelText::finish()
{
    bool hasNumber = false;
    float number = 0.0f;
    // Read once, so that every callback gets the same parameter object. The text itself stays as
    // it is.
    const ParameterPtr value = parameterValue(hasNumber, number);
    for (ITextCB* callback : std::vector<ITextCB*>(m_callbacks)) {
        callback->onTextFinished(value);
        if (hasNumber) callback->onValueFinished(number);
    }
}

void CUIModelText::calculate(std::int32_t op)
{
    // Only calculator mode makes a calculator; in other modes the operation keys do nothing.
    if (m_calculator == nullptr) return;
    float x = 0.0f;
    // Reads the number at the start of the text: "12ab" gives 12, and a text without one counts as
    // 0.
    if (std::sscanf(m_text, "%f", &x) != 1) x = 0.0f;
    m_calculator->apply(op, x);
}

void CUIModelText::addTextCB(ITextCB* callback)
{
    // A callback is kept once however often it is added, so one removal is enough.
    if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end()) m_callbacks.push_back(callback);
}

void CUIModelText::removeTextCB(ITextCB* callback)
{
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
}

CUIModelText::ParameterPtr CUIModelText::parameterValue(bool& hasNumber, float& number) const
{
    number = 0.0f;
    // A leading number is enough, whatever follows it. hasNumber lets the callers tell a typed 0
    // from a text without a number.
    hasNumber = std::sscanf(m_text, "%f", &number) == 1;
    if (!hasNumber) number = 0.0f;
    if (m_parameter.isNull()) return nullptr;
    PARI::CVariant* value = nullptr;
    // The type comes from the catalogue, not from the old value, so a parameter without a value
    // can be edited too.
    switch (PARI::CParamInfo::getType(m_parameter->getId())) {
    case PARI::CVariant::Bool: value = new PARI::CVariant(number > 0.0f); break;
    case PARI::CVariant::Long: {
        // Read again with all the digits a 32-bit integer has (a float keeps 24 bits).
        double precise = number;
        // 16777217 read as a float becomes 16777216; the double keeps it exact.
        if (!hasNumber || std::sscanf(m_text, "%lf", &precise) != 1) precise = number;
        value = new PARI::CVariant(truncated(precise));
        break;
    }
    case PARI::CVariant::Float: value = new PARI::CVariant(number); break;
    case PARI::CVariant::String: value = new PARI::CVariant(std::string(m_text)); break;
    default: return nullptr;
    }
    // A new object for each call; the parameter given to setParameter is not changed by typing.
    return ParameterPtr(new PARI::CParameter(m_parameter->getId(), value));
}

void CUIModelText::notifyChange()
{
    bool hasNumber = false;
    float number = 0.0f;
    const ParameterPtr value = parameterValue(hasNumber, number);
    for (ITextCB* callback : std::vector<ITextCB*>(m_callbacks)) {
        callback->onTextChanged(value);
        if (hasNumber) callback->onValueChanged(number);
    }
    // The widgets are told after the text callbacks, so they see any change those made.
    notifyAll();
}

UICI::IUIAction* CUIModelText::createActionAddText(const char* text)
{
    return new CActionAddText(this, text);
}

UICI::IUIAction* CUIModelText::createActionBackSpace()
{
    return new CActionBackSpace(this);
}

UICI::IUIAction* CUIModelText::createActionClear()
{
    return new CActionClear(this);
}

UICI::IUIAction* CUIModelText::createActionFinished()
{
    return new CActionFinished(this);
}

UICI::IUIAction* CUIModelText::createActionCalculatorOperation(std::int32_t op)
{
    return new CActionCalculatorOperation(this, op);
}

bool CUIModelText::create()
{
    addRef();
    return true;
}

void CUIModelText::terminate()
{
    // Must come before release, which may destroy the model.
    IUIThing::terminate();
    release();
}

UIF::IUIFBitmapProvider* CUIModelText::getBitmapProvider()
{
    // Once made, the same provider is returned on each call.
    if (m_thumbnail != nullptr) return m_thumbnail;
    if (m_parameter.isNull() || m_parameter->getId() != kThumbnailParameter) return nullptr;
    const PARI::CVariant* value = m_parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return nullptr;
    UIF::CUIFStreamedBitmapProvider* provider = nullptr;
    if (value->isByteArray()) {
        provider = new UIF::CUIFStreamedBitmapProvider;
        provider->initFromStream(value->getByteArray().getConstData(), value->getByteArray().getSize());
    } else if (value->isString()) {
        provider = new UIF::CUIFLoadableBitmapProvider(value->getString().c_str());
    } else {
        return nullptr;
    }
    provider->setTransparentColor(255, 255, 255);
    // The model's own reference, held until its destructor.
    provider->addRef();
    m_thumbnail = provider;
    return m_thumbnail;
}

void CUIModelText::customizeWidget(UIF::CUIFWidget* widget)
{
    if (widget == nullptr || widget->getKind() != UIF::CUIFWidget::kPanel) return;
    // A step of 0 marks a panel that has not been given a page yet; the next line sets it to 1, so
    // the page is loaded once.
    if (!isPage(m_text) || widget->getStep() != 0.0f) return;
    widget->setStepInt(1);
    widget->showHtml(m_text + std::strlen(kPagePrefix));
    // Emptied only after showHtml has been given the address. No change is notified.
    m_text[0] = '\0';
    UIF::CUIFValueModel* scroll = static_cast<UIF::CUIFPanel*>(widget)->getScrollModel();
    // The new model is taken before the old one is released, so that the count cannot drop to zero
    // when both are the same.
    if (scroll != nullptr) scroll->addRef();
    if (m_scrollModel != nullptr) m_scrollModel->release();
    m_scrollModel = scroll;
    // Registered only once a page is shown, as the encoder does nothing here but scroll it.
    registerEncoderCode(1, true);
    registerEncoderCode(2, true);
    if (UIF::CUIFVisualAspect* aspect = widget->getCurrentAspect()) aspect->fillColor() = UIF::CUIFColor(255, 255, 255, 0);
}

void CUIModelText::receive(const MIEI::CMsgMIEEncoderValueChanged& message)
{
    std::int32_t step = 0;
    if (m_scrollModel == nullptr || !message.scaleDelta(200, step)) return;
    // Added in 64 bits, since the sum of two 32-bit numbers can overflow.
    const std::int64_t v = std::int64_t(step) + truncated(m_scrollModel->getValue());
    std::int64_t clamped = v;
    const std::int32_t max = truncated(m_scrollModel->getMax());
    // The upper bound is applied first, so a negative maximum still ends at 0. With a value of 90,
    // a step of 20 and a maximum of 100, the result is 100.
    if (max < clamped) clamped = max;
    if (clamped < 0) clamped = 0;
    m_scrollModel->setValue(float(clamped));
}

}  // namespace UICUtil
