/*
 * Makes the models, actions and wiring that the references of a screen description stand for.
 * CVocabulary::base pairs each word with a signature and a factory, and a lookup goes from a
 * vocabulary to its parent. Factories index their required arguments without a test, so a
 * reference has to pass checkSignature before its factory runs. They go back to the CBuildContext
 * for widgets and nested references, so the inner object is made before the one that wraps it, and
 * a null from inside normally makes the outer result null too.
 */
#include "ui/UICZorva/screens/ScreenVocabulary.h"

#include <cstring>
#include <string>

#include "messaging/MSGI/IMsgFactory.h"
#include "parameters/PARI/CParamInfo.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICUtil/CUIActionSendMsg.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFActions.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFClickable.h"
#include "ui/UIF/CUIFDerivedValueModels.h"
#include "ui/UIF/CUIFFader.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFNumericTextPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::CUIFValueModel;
using UIF::IUIFActionCB;

// The fallback stands in for an optional argument that was left out; it does not catch an argument
// of the wrong type, which is the signature's task.
float numberArg(const CRef& ref, std::size_t index, float otherwise = 0.0f)
{
    return index < ref.args.size() ? static_cast<float>(ref.args[index].number) : otherwise;
}

std::int32_t intArg(const CRef& ref, std::size_t index, std::int32_t otherwise = 0)
{
    return index < ref.args.size() ? ref.args[index].toInt() : otherwise;
}

// A missing argument and a widget of another class both give null, so the callers need one test.
// The signature cannot see the class of a widget; this cast is where a deck id that names a list
// is found out.
template <class T>
T* widgetArg(CBuildContext& context, const CRef& ref, std::size_t index)
{
    return index < ref.args.size() ? dynamic_cast<T*>(context.findWidget(ref.args[index].text)) : nullptr;
}

// Models

constexpr std::int32_t kDebugVisibleReads[] = {UICI::IUIWinAdapter::kWelcomeTextParameter};
// The word takes no argument, so nothing in a reference shows that its model depends on this
// parameter. The table row has to declare it for the list of parameter uses to include it.
constexpr std::int32_t kWallpaperReads[] = {UICUtil::kSkinParameter};

CUIFPresentationModel* makeParam(CBuildContext& context, const CRef& ref)
{
    UICI::IUIWinAdapter* adapter = context.getAdapter();
    return adapter ? adapter->getParameterCB(intArg(ref, 0)) : nullptr;
}

CUIFPresentationModel* makeDebugVisible(CBuildContext&, const CRef&)
{
    return UICI::IUIWinAdapter::newDebugVisibleModel();
}

// All three arguments are optional and a bound is set only when it is written: value(5, 0, 10)
// stores 5 with bounds 0 and 10, while value(5) leaves the model's own bounds alone.
CUIFPresentationModel* makeValue(CBuildContext&, const CRef& ref)
{
    auto* model = new UIF::CUIFDefaultValueModel(numberArg(ref, 0));
    if (ref.args.size() > 1) model->setMin(numberArg(ref, 1));
    if (ref.args.size() > 2) model->setMax(numberArg(ref, 2));
    return model;
}

// The second argument is passed on as a reference, not as a built model, so the context decides
// whether it has to be made at all.
CUIFPresentationModel* makeLocal(CBuildContext& context, const CRef& ref)
{
    return context.local(ref.args[0].text, ref.args.size() > 1 ? &ref.args[1] : nullptr);
}

CUIFPresentationModel* makeFaderModel(CBuildContext& context, const CRef& ref)
{
    CUIFValueModel* inner = ref.args.empty() ? nullptr : context.valueModel(ref.args[0]);
    // No argument is a valid form and gives a model without an inner one. An argument that could
    // not be built is a failure, and must not pass for the first case.
    if (!ref.args.empty() && !inner) return nullptr;
    return new UIF::CUIFFader::CModel(inner);
}

// Hands out the deck's own page model, not a new one, so whatever is bound to it shares the deck's
// state.
CUIFPresentationModel* makeDeckModel(CBuildContext& context, const CRef& ref)
{
    auto* deck = widgetArg<UIF::CUIFCardDeck>(context, ref, 0);
    return deck ? deck->getModel() : nullptr;
}

CUIFPresentationModel* makeWallpaper(CBuildContext&, const CRef&)
{
    UIF::IUIFBitmapStreamFactory* factory = UIF::IUIFBitmapStreamFactory::getInstance();
    return factory ? factory->getModelBackgroundImage() : nullptr;
}

CUIFPresentationModel* makeText(CBuildContext&, const CRef& ref)
{
    // The text lives in the compiled description, as long as the program.
    return new UIF::CUIFSimpleTextPresentationModel(ref.args[0].text.c_str(), false);
}

// The same model classes serve a fixed number here and a second model in makeOfTwo; the
// constructor arguments make the difference. multiplied(param(54), 0.5) passes the parameter's
// model and 0.5.
template <class Model>
CUIFPresentationModel* makeWithFactor(CBuildContext& context, const CRef& ref)
{
    CUIFValueModel* source = context.valueModel(ref.args[0]);
    return source ? new Model(source, numberArg(ref, 1)) : nullptr;
}

template <class Model>
CUIFPresentationModel* makeOfTwo(CBuildContext& context, const CRef& ref)
{
    CUIFValueModel* a = context.valueModel(ref.args[0]);
    CUIFValueModel* b = context.valueModel(ref.args[1]);
    return a && b ? new Model(a, b) : nullptr;
}

// Takes any presentation model as its source, not just a value model, which is why its signature
// has 'm' and it asks context.model. The index is 0 when not given.
CUIFPresentationModel* makeSelected(CBuildContext& context, const CRef& ref)
{
    CUIFPresentationModel* source = context.model(ref.args[0]);
    return source ? new UIF::CUIFSelectedValueModel(source, intArg(ref, 1)) : nullptr;
}

CUIFPresentationModel* makeNumericText(CBuildContext& context, const CRef& ref)
{
    CUIFValueModel* source = context.valueModel(ref.args[0]);
    return source ? new UIF::CUIFNumericTextPresentationModel(source, ref.args[1].text.c_str(), numberArg(ref, 2)) : nullptr;
}

CUIFPresentationModel* makePageText(CBuildContext& context, const CRef& ref)
{
    auto* list = widgetArg<UIF::CUIFList>(context, ref, 0);
    return list ? list->getPageTextModel() : nullptr;
}

// One conversion for a number (%f, %e or %g with flags, width and precision), any "%%".
std::string checkNumberFormat(const CRef& ref)
{
    // Each '%' is followed over its flags, width and precision to the conversion letter. In "%5.1f
    // %%" the characters 5, '.' and 1 are passed, f counts as one conversion, and "%%" is jumped
    // over as a pair, so the format is accepted.
    const std::string& format = ref.args[1].text;
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.", format[j])) ++j;
        // Refuses a '%' with nothing after it as well as other letters: "%d" or "%lf" would not
        // match the one number the format is meant for.
        if (j >= format.size() || !std::strchr("feEgG", format[j])) return "numericText: '" + format + "' needs one %f, %e or %g";
        ++conversions;
        i = j;
    }
    return conversions == 1 ? std::string() : "numericText: '" + format + "' needs exactly one number conversion";
}

// Actions

IUIFActionCB* makeSelect(CBuildContext& context, const CRef& ref)
{
    CUIFValueModel* target = context.valueModel(ref.args[0]);
    return target ? new UIF::CUIFActionSelectValue(target, numberArg(ref, 1)) : nullptr;
}

// Cards are counted from the deck's minimum: with a minimum of 1, card(menuDeck, 2) selects the
// value 3. The sum is made when the action is built, so a later change of the minimum does not
// reach this action.
IUIFActionCB* makeCard(CBuildContext& context, const CRef& ref)
{
    auto* deck = widgetArg<UIF::CUIFCardDeck>(context, ref, 0);
    CUIFValueModel* pages = deck ? deck->getModel() : nullptr;
    return pages ? new UIF::CUIFActionSelectValue(pages, pages->getMin() + numberArg(ref, 1)) : nullptr;
}

IUIFActionCB* makeCopy(CBuildContext& context, const CRef& ref)
{
    CUIFValueModel* target = context.valueModel(ref.args[0]);
    CUIFValueModel* source = context.valueModel(ref.args[1]);
    return target && source ? new UIF::CUIFActionSelectValueFromModel(target, source) : nullptr;
}

IUIFActionCB* makeSendMsg(CBuildContext&, const CRef& ref)
{
    return new UICUtil::CUIActionSendMsg(ref.args[0].text, ref.args[1].text);
}

// makeSendMsg passes the class name on without a test, so an unknown name is reported here, when
// the descriptions are checked. The message's creator has to be registered by then.
std::string checkMessageName(const CRef& ref)
{
    if (MSGI::IMsgFactory::getInstance().findCreator(ref.args[0].text) != nullptr) return {};
    return "sendMsg: unknown message class '" + ref.args[0].text + "'";
}

IUIFActionCB* makeClick(CBuildContext& context, const CRef& ref)
{
    auto* button = widgetArg<UIF::CUIFClickable>(context, ref, 0);
    return button ? button->newActionAction() : nullptr;
}

IUIFActionCB* makeClose(CBuildContext& context, const CRef&)
{
    UICI::IUIWinAdapter* adapter = context.getAdapter();
    return adapter ? adapter->getCloseAction() : nullptr;
}

// The fader moves the widget the context is working on, so there must be one. For wiring records
// actionForWidget sets it first.
IUIFActionCB* makeFader(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFWidget* widget = context.getWidget();
    if (!widget) return nullptr;
    return new UIF::CUIFFader(widget, intArg(ref, 0), intArg(ref, 1), intArg(ref, 2), intArg(ref, 3), intArg(ref, 4), nullptr,
                              intArg(ref, 5, 2));
}

// The signature only asks for a value model and an action, so the narrower types are tested here.
// A plain fader model and a CUIFFader are needed; select(...) as the second argument, for
// instance, passes the check of the form and fails at this cast.
IUIFActionCB* makeExitFader(CBuildContext& context, const CRef& ref)
{
    auto* pages = dynamic_cast<UIF::CUIFFader::CModel*>(context.valueModel(ref.args[0]));
    auto* fader = dynamic_cast<UIF::CUIFFader*>(context.action(ref.args[1]));
    if (!pages || !fader) {
        context.fail("exitFader takes a faderModel and a fader");
        return nullptr;
    }
    return new UIF::CUIFFader::CModel::CActionRegisterExitValueFader(pages, fader);
}

// The nested action is made for the same current widget as the timer itself.
IUIFActionCB* makeTimed(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFWidget* widget = context.getWidget();
    IUIFActionCB* action = context.action(ref.args[2]);
    return widget && action ? widget->setTimedAction(intArg(ref, 0), intArg(ref, 1), action) : nullptr;
}

IUIFActionCB* makeStopTimed(CBuildContext& context, const CRef&)
{
    UIF::CUIFWidget* widget = context.getWidget();
    return widget ? widget->newActionStopTimed() : nullptr;
}

// Wiring

bool wireNav(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFWidget* source = context.findWidget(ref.args[0].text);
    auto* deck = widgetArg<UIF::CUIFCardDeck>(context, ref, 1);
    CUIFValueModel* pages = deck ? deck->getModel() : nullptr;
    if (!source || !pages) return false;
    // This action is made here with new, so it is handed to context.keep; in wireAddClick the
    // action comes from the context and is added as it is. The card is counted from the deck's
    // minimum, as in makeCard.
    source->addClickAction(context.keep(new UIF::CUIFActionSelectValue(pages, pages->getMin() + numberArg(ref, 2))));
    return true;
}

// The template parameter gives each of the two words a function of its own for the table, with one
// shared test of the arguments. A deck without a button, or the reverse, changes nothing.
template <bool next>
bool wirePaging(CBuildContext& context, const CRef& ref)
{
    auto* deck = widgetArg<UIF::CUIFCardDeck>(context, ref, 0);
    UIF::CUIFWidget* button = context.findWidget(ref.args[1].text);
    if (!deck || !button) return false;
    if (next) {
        deck->setNextButton(button);
    } else {
        deck->setPreviousButton(button);
    }
    return true;
}

template <bool down>
bool wireScroll(CBuildContext& context, const CRef& ref)
{
    auto* list = widgetArg<UIF::CUIFList>(context, ref, 0);
    UIF::CUIFWidget* button = context.findWidget(ref.args[1].text);
    if (!list || !button) return false;
    if (down) {
        list->setScrollDownButton(button);
    } else {
        list->setScrollUpButton(button);
    }
    return true;
}

bool wireListModel(CBuildContext& context, const CRef& ref)
{
    auto* list = widgetArg<UIF::CUIFList>(context, ref, 0);
    CUIFValueModel* model = context.valueModel(ref.args[1]);
    // Both are looked up before the list is touched, so a failed record leaves it with the model
    // it had.
    if (!list || !model) return false;
    list->setModel(model);
    return true;
}

template <bool forward>
bool wireHistory(CBuildContext& context, const CRef& ref)
{
    auto* html = widgetArg<UIF::CUIFHTMLPanel>(context, ref, 0);
    UIF::CUIFWidget* button = context.findWidget(ref.args[1].text);
    if (!html || !button) return false;
    if (forward) {
        html->setForwardButton(button);
    } else {
        html->setBackButton(button);
    }
    return true;
}

bool wireAddClick(CBuildContext& context, const CRef& ref)
{
    // Set by actionForWidget only together with an action, so the test of the action below covers
    // the target too.
    UIF::CUIFWidget* target = nullptr;
    IUIFActionCB* action = actionForWidget(context, ref, target);
    if (!action) return false;
    target->addClickAction(action);
    return true;
}

// Letters of a signature and whether an argument fits one.
bool fitsLetter(const CRef& arg, char letter)
{
    switch (letter) {
    case 'i': return arg.isInteger();
    // The integer test comes first because toInt is only meaningful for a number in range.
    case 'p': return arg.isInteger() && PARI::CParamInfo::exists(arg.toInt());
    case 'f': return arg.isNumber();
    // A bare word counts as a text, which allows local(page) without quotes. A number does not:
    // local(5) is refused.
    case 's': return arg.isText() || arg.type == CRef::Type::Word;
    // Only the form is tested for the widget letters. Whether the id exists and names a deck or a
    // list shows when the tree is built.
    case 'w':
    case 'd':
    case 'l':
    case 'b':
    case 'h': return arg.type == CRef::Type::Word;
    case 'm':
    case 'v':
    case 'a': return arg.isNamed();
    // A letter not listed here refuses its argument, so a new letter in a signature needs a case
    // of its own.
    default: return false;
    }
}

// The default covers the widget letters w, d, l, b and h. A new letter of another kind needs a
// case here, or its message would speak of a widget id.
const char* letterNoun(char letter)
{
    switch (letter) {
    case 'i': return "an integer";
    case 'p': return "a parameter id";
    case 'f': return "a number";
    case 's': return "a text";
    case 'm':
    case 'v': return "a model";
    case 'a': return "an action";
    default: return "a widget id";
    }
}

}  // namespace

// The parent is kept as a pointer and must outlive this vocabulary. The same holds for the names,
// signatures and lists of read parameters, which the words only point to.
CVocabulary::CVocabulary(const CVocabulary* parent, std::vector<CModelWord> models, std::vector<CActionWord> actions,
                         std::vector<CWiringWord> wiring)
    : m_parent(parent), m_models(std::move(models)), m_actions(std::move(actions)), m_wiring(std::move(wiring))
{
}

const CVocabulary& CVocabulary::base()
{
    // Made on the first call and not deleted, so the parent pointers of window vocabularies stay
    // valid to the end of the program. A model row gives name, signature, whether it is a value
    // model, factory, check and read parameters; the nullptr in the debugVisible and wallpaper
    // rows fills the place of the check.
    static const CVocabulary* vocabulary = new CVocabulary(
        nullptr,
        {
            {"param", "p", true, &makeParam},
            {"debugVisible", "", false, &makeDebugVisible, nullptr, kDebugVisibleReads},
            {"value", "?fff", true, &makeValue},
            {"local", "s?v", true, &makeLocal},
            {"faderModel", "?v", true, &makeFaderModel},
            {"deck", "d", true, &makeDeckModel},
            {"wallpaper", "", false, &makeWallpaper, nullptr, kWallpaperReads},
            {"text", "s", false, &makeText},
            {"snapped", "vf", true, &makeWithFactor<UIF::CUIFSnappedValueModel>},
            {"multiplied", "vf", true, &makeWithFactor<UIF::CUIFMultipliedValueModel>},
            {"incremented", "vf", true, &makeWithFactor<UIF::CUIFIncrementedValueModel>},
            {"product", "vv", true, &makeOfTwo<UIF::CUIFMultipliedValueModel>},
            {"sum", "vv", true, &makeOfTwo<UIF::CUIFIncrementedValueModel>},
            {"selected", "m?i", true, &makeSelected},
            {"numericText", "vsf", false, &makeNumericText, &checkNumberFormat},
            {"pageText", "l", false, &makePageText},
        },
        {
            {"select", "vf", &makeSelect},
            {"card", "di", &makeCard},
            {"copy", "vv", &makeCopy},
            {"sendMsg", "ss", &makeSendMsg, &checkMessageName},
            {"click", "b", &makeClick},
            {"close", "", &makeClose},
            {"fader", "iiiii?i", &makeFader},
            {"exitFader", "va", &makeExitFader},
            {"timed", "iia", &makeTimed},
            {"stopTimed", "", &makeStopTimed},
        },
        {
            {"nav", "wdi", &wireNav},
            {"previous", "dw", &wirePaging<false>},
            {"next", "dw", &wirePaging<true>},
            {"scrollUp", "lw", &wireScroll<false>},
            {"scrollDown", "lw", &wireScroll<true>},
            {"listModel", "lv", &wireListModel},
            {"htmlBack", "hw", &wireHistory<false>},
            {"htmlForward", "hw", &wireHistory<true>},
            {"addClick", "wa", &wireAddClick},
        });
    return *vocabulary;
}

// The vocabulary's own words come first, so a window's word hides a base word of the same name.
// Within one vocabulary the first of two equal names wins.
const CModelWord* CVocabulary::findModel(std::string_view name) const
{
    for (const CModelWord& word : m_models) {
        if (name == word.name) return &word;
    }
    return m_parent ? m_parent->findModel(name) : nullptr;
}

const CActionWord* CVocabulary::findAction(std::string_view name) const
{
    for (const CActionWord& word : m_actions) {
        if (name == word.name) return &word;
    }
    return m_parent ? m_parent->findAction(name) : nullptr;
}

const CWiringWord* CVocabulary::findWiring(std::string_view name) const
{
    for (const CWiringWord& word : m_wiring) {
        if (name == word.name) return &word;
    }
    return m_parent ? m_parent->findWiring(name) : nullptr;
}

// A letter other than 'a' and 'r' is looked up as a model, so 'm' and 'v' need no case of their
// own. Wiring words carry no check, and theirs stays null.
CWordFacts CVocabulary::findWord(std::string_view name, char what) const
{
    CWordFacts facts;
    if (what == 'a') {
        if (const CActionWord* word = findAction(name)) facts.signature = word->signature, facts.check = word->check;
    } else if (what == 'r') {
        if (const CWiringWord* word = findWiring(name)) facts.signature = word->signature;
    } else if (const CModelWord* word = findModel(name)) {
        facts.signature = word->signature, facts.check = word->check, facts.model = word;
    }
    return facts;
}

// Works in two passes: the first counts what the signature allows, the second compares the
// arguments given with their letters. "iiiii?i" gives 5 required and 6 in total, so a fader with 4
// arguments is told it takes 5 to 6.
bool CVocabulary::checkSignature(const CRef& ref, const char* signature, std::string& error)
{
    std::size_t required = 0;
    std::size_t total = 0;
    bool optional = false;
    for (const char* s = signature; *s; ++s) {
        if (*s == '?') {
            // One '?' makes all letters after it optional: "?fff" allows none to three arguments.
            optional = true;
            continue;
        }
        ++total;
        if (!optional) ++required;
    }
    if (ref.args.size() < required || ref.args.size() > total) {
        error = "takes " + (required == total ? std::to_string(total) : std::to_string(required) + " to " + std::to_string(total)) +
                " arguments, not " + std::to_string(ref.args.size());
        return false;
    }
    std::size_t index = 0;
    // The index moves only on a letter, not on '?', which keeps arguments and letters in step. The
    // loop ends with the arguments given, so optional ones left out are not tested. card(menuDeck,
    // 1.5) fails with "argument 2 is an integer, not 1.5".
    for (const char* s = signature; *s && index < ref.args.size(); ++s) {
        if (*s == '?') continue;
        if (!fitsLetter(ref.args[index], *s)) {
            error = "argument " + std::to_string(index + 1) + " is " + letterNoun(*s) + ", not " + ref.args[index].format();
            return false;
        }
        ++index;
    }
    return true;
}

IUIFActionCB* actionForWidget(CBuildContext& context, const CRef& ref, UIF::CUIFWidget*& target)
{
    UIF::CUIFWidget* widget = context.findWidget(ref.args[0].text);
    if (!widget) return nullptr;
    // Words such as fader and timed act on the current widget, so the named one is made current
    // while the action is built. It is cleared afterwards even when no action came out, and an
    // earlier current widget is not restored; this suits wiring, which runs after the tree exists.
    context.setCurrent(nullptr, widget);
    IUIFActionCB* action = context.action(ref.args[1]);
    context.setCurrent(nullptr, nullptr);
    if (action) target = widget;
    return action;
}

bool routeWhileShown(CBuildContext& context, UICUtil::CUIVFMActionDelegator& delegator, const CRef& ref, std::int32_t function,
                     const char* word)
{
    UIF::CUIFWidget* widget = nullptr;
    // An action that is not a UICI::IUIAction ends in the same failure as a missing one, since the
    // delegator needs that type. Once the cast succeeds, the widget is set as well.
    auto* action = dynamic_cast<UICI::IUIAction*>(actionForWidget(context, ref, widget));
    if (!action) {
        context.fail(std::string(word) + " needs a widget and a UI action");
        return false;
    }
    // Push and pop get the same function and action, so hiding the widget takes off what showing
    // it put on. Change both together, or an entry would be left on the function's stack.
    widget->addShowAction(context.keep(delegator.createActionPushAction(function, action)));
    widget->addHideAction(context.keep(delegator.createActionPopAction(function, action)));
    return true;
}

}  // namespace UICZorva::screens
