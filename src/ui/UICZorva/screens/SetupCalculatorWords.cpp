// The words of the calculator page over the machine-settings words: the setup sub-application's
// text model and its key actions.
//   models   textModel the text-entry and calculator model (CUIWinSetup::getTextModel)
//   actions  addText(s) append the text; backSpace; clearText; calculate(i) the calculator
//            operation of the operator (1 clear, 2 divide, 3 multiply, 4 subtract, 5 add, 6 equals)
#include <set>
#include <string>

#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UICZorva/screens/SetupScreen.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

UICUtil::CUIModelText* calcTextModelOf(CBuildContext& context)
{
    auto* window = dynamic_cast<CUIWinSetup*>(context.getAdapter());
    UICUtil::CUIModelText* model = window ? window->getTextModel() : nullptr;
    if (!model) context.fail("the setup window has no text model");
    return model;
}

// The add-text action keeps the text's address: the texts live as long as the program.
const char* calcInterned(const std::string& text)
{
    static std::set<std::string>* texts = new std::set<std::string>;
    return texts->insert(text).first->c_str();
}

CUIFPresentationModel* makeCalcTextModel(CBuildContext& context, const CRef&)
{
    return calcTextModelOf(context);
}

IUIFActionCB* makeCalcAddText(CBuildContext& context, const CRef& ref)
{
    UICUtil::CUIModelText* model = calcTextModelOf(context);
    return model ? model->createActionAddText(calcInterned(ref.args[0].text)) : nullptr;
}

IUIFActionCB* makeCalcBackSpace(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelText* model = calcTextModelOf(context);
    return model ? model->createActionBackSpace() : nullptr;
}

IUIFActionCB* makeCalcClear(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelText* model = calcTextModelOf(context);
    return model ? model->createActionClear() : nullptr;
}

IUIFActionCB* makeCalcOperation(CBuildContext& context, const CRef& ref)
{
    UICUtil::CUIModelText* model = calcTextModelOf(context);
    return model ? model->createActionCalculatorOperation(ref.args[0].toInt()) : nullptr;
}

std::string checkCalcOperator(const CRef& ref)
{
    const std::int32_t op = ref.args[0].toInt();
    if (ref.args[0].isInteger() && op >= UICUtil::CUIModelText::kClear && op <= UICUtil::CUIModelText::kEquals) return {};
    return "calculate: the operator " + ref.args[0].format() + " is not 1 to 6";
}

}  // namespace

const CVocabulary& calculatorWords()
{
    static const CVocabulary* words = new CVocabulary(&lightPagesWords(),
                                                      {{"textModel", "", false, &makeCalcTextModel}},
                                                      {
                                                          {"addText", "s", &makeCalcAddText},
                                                          {"backSpace", "", &makeCalcBackSpace},
                                                          {"clearText", "", &makeCalcClear},
                                                          {"calculate", "i", &makeCalcOperation, &checkCalcOperator},
                                                      });
    return *words;
}

}  // namespace UICZorva::screens
