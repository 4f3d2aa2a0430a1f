/*
 * Lists which parameters a screen's references use, and from which widget. parameterUses compiles
 * the description and sends the models, enables, actions and wiring steps through one
 * CUseCollector, which looks words up in the screen's vocabulary and follows nested arguments by
 * their signature. The uses are appended in walking order and repeats are kept.
 */
#include "ui/UICZorva/screens/ScreenParameters.h"

#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"

namespace UICZorva::screens {

namespace {

class CUseCollector {
public:
    CUseCollector(const CVocabulary& vocabulary, std::vector<CParameterUse>& uses) : m_vocabulary(vocabulary), m_uses(uses) {}

    // what: 'm' a model, 'a' an action, 'r' a wiring step.
    void walk(const CRef& ref, char what, bool shown, const std::string& widget)
    {
        if (!ref.isNamed()) return;
        const CWordFacts word = m_vocabulary.findWord(ref.text, what);
        const char* signature = word.signature;
        if (word.model != nullptr) {
            for (std::int32_t id : word.model->reads) m_uses.push_back({id, widget, ref.text, shown});
        }
        if (signature == nullptr) return;
        std::size_t index = 0;
        // A '?' takes no argument, while other letters take one even if nothing is recorded for
        // them. With the signature p?m, the first argument is recorded as a parameter and the
        // second is walked as a model.
        for (const char* s = signature; *s && index < ref.args.size(); ++s) {
            if (*s == '?') continue;
            const CRef& arg = ref.args[index++];
            switch (*s) {
            case 'p': m_uses.push_back({arg.toInt(), widget, ref.text, shown}); break;
            // A wiring step's model is bound to the widget it names.
            case 'm':
            // A nested model inherits shown from the reference around it, so inside an action it
            // stays false.
            case 'v': walk(arg, 'm', shown || what == 'r', widget); break;
            case 'a': walk(arg, 'a', false, widget); break;
            default: break;
            }
        }
    }

private:
    const CVocabulary& m_vocabulary;
    std::vector<CParameterUse>& m_uses;
};

}  // namespace

std::vector<CParameterUse> parameterUses(const Description& description)
{
    std::vector<CParameterUse> uses;
    const CCompiledScreen& screen = compileScreen(description);
    if (screen.vocabulary == nullptr) return uses;
    CUseCollector collector(*screen.vocabulary, uses);
    for (const CCompiledNode& node : screen.nodes) {
        const std::string widget = node.name();
        if (node.model) collector.walk(*node.model, 'm', true, widget);
        if (node.enable) collector.walk(*node.enable, 'm', true, widget);
        // Takes the addresses of the four lists so that the loop does not copy them.
        for (const auto* list : {&node.click, &node.show, &node.hide, &node.down}) {
            for (const CRef& ref : *list) collector.walk(ref, 'a', false, widget);
        }
    }
    for (const CRef& ref : screen.wiring) collector.walk(ref, 'r', false, "wiring");
    return uses;
}

}  // namespace UICZorva::screens
