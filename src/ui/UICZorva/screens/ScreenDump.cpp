/*
 * Turns a built screen into indented text by walking the live widgets and pairing them with their
 * compiled nodes through nodeOf. dumpScreen makes a CScreenDumper for one run, which writes the
 * header line and starts the recursive walk at the root. The walk hands absolute origins down,
 * builds a widget's line, lets describe append the details, and adds the line to the shared output
 * before it goes into the children, so a parent comes before them. The built screen is held by
 * reference and must outlive the dumper.
 */
#include "ui/UICZorva/screens/ScreenDump.h"

#include <charconv>

#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFClickable.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva::screens {

namespace {

// std::to_chars ignores the locale and gives the shortest text that reads back as the same float,
// so 0.5 is written as 0.5. It adds no terminator, hence the string ends at end.
std::string numberText(float value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string refList(const std::vector<CRef>& refs)
{
    std::string out;
    for (const CRef& ref : refs) out += (out.empty() ? "" : "; ") + ref.format();
    return out;
}

class CScreenDumper {
public:
    explicit CScreenDumper(const CBuiltScreen& built) : m_built(built) {}

    std::string run()
    {
        const char* name = m_built.screen && m_built.screen->description ? m_built.screen->description->name : nullptr;
        m_out = "screen " + std::string(name ? name : "(unnamed)") + "\n";
        if (m_built.root) {
            // widget() adds a widget's own position to the origin it gets, so the root's position
            // is taken off its real corner first. With a real left edge of 10 and a position of 4
            // the origin is 6, and 6 + 4 prints 10 again.
            const PegRect& r = m_built.root->mReal;
            widget(m_built.root, 0, "", PegPoint{std::int16_t(r.wLeft - m_built.root->getPosition().x),
                                                 std::int16_t(r.wTop - m_built.root->getPosition().y)});
        }
        return m_out;
    }

private:
    // The wiring that names the node, as written.
    std::string wiringOf(const CCompiledNode& node) const
    {
        std::string out;
        const std::string self = "#" + std::to_string(node.index);
        for (const CRef& ref : m_built.screen->wiring) {
            bool names = false;
            // Whole argument texts are compared, so #1 does not match #12. The id counts only when
            // it is not empty, or an argument with empty text would match a node without an id.
            // Arguments nested deeper are not searched.
            for (const CRef& arg : ref.args) names = names || arg.text == self || (!node.id.empty() && arg.text == node.id);
            if (names) out += (out.empty() ? "" : "; ") + ref.format();
        }
        return out;
    }

    // Positions are absolute as they are when the widget is shown: the parent's client origin
    // plus the widget's place (a card not shown has not been placed yet).
    void widget(UIF::CUIFWidget* w, int depth, const std::string& place, PegPoint origin)
    {
        const CCompiledNode* node = m_built.nodeOf(w);
        std::string line(std::size_t(depth) * 2, ' ');
        line += place;
        line += node ? node->name() : std::string("(no node)");
        line += node ? std::string(" ") + kindClass(node->kind) : std::string();
        const int left = origin.x + w->getPosition().x;
        const int top = origin.y + w->getPosition().y;
        line += " (" + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(w->getWidth()) + "x" +
                std::to_string(w->getHeight()) + ")";
        if (w->StatusIs(UIF::CUIFWidget::kStatusScreen)) line += " status";
        if (w->getAbsorbsPointer()) line += " absorb";
        if (w->Id() != 0) line += " kitid=" + std::to_string(w->Id());
        if (node) describe(*node, w, line);
        m_out += line + "\n";
        // Children are placed from the client corner, so the client area's inset is added to the
        // corner printed above. With left 100, a client edge at 24 and a real edge at 20, they
        // start from 104. Only the difference of the two edges matters, not where the widget lies
        // now.
        const PegPoint inner{std::int16_t(left + w->mClient.wLeft - w->mReal.wLeft), std::int16_t(top + w->mClient.wTop - w->mReal.wTop)};
        // A deck is walked by its card list and returns before the child loop, so hidden cards are
        // listed too and nothing is listed again as a child.
        if (auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(w)) {
            for (std::size_t i = 0; i < deck->getCardCount(); ++i) {
                const bool shown = deck->getCurrentCard() == deck->getCard(i);
                widget(deck->getCard(i)->getWidget(), depth + 1, "card " + std::to_string(i) + (shown ? " (shown): " : ": "), inner);
            }
            return;
        }
        // Children from the first added (the bottom one) to the last.
        std::vector<PegThing*> children;
        for (PegThing* child = w->First(); child; child = child->Next()) children.insert(children.begin(), child);
        int index = 0;
        for (PegThing* child : children) {
            if (UIF::CUIFWidget::isWidget(child))
                widget(static_cast<UIF::CUIFWidget*>(child), depth + 1, std::to_string(index) + ": ", inner);
            // A child that is not a widget gets no line but still uses up a number, so the printed
            // indexes can have gaps.
            ++index;
        }
    }

    // Appends in a fixed order and mostly leaves out what is unset. Some values come from the
    // compiled node, others, such as the card step and the selection mode, from the live widget.
    void describe(const CCompiledNode& node, UIF::CUIFWidget* w, std::string& line) const
    {
        if (!node.help.empty()) line += " help=" + node.help;
        if (!node.style.empty()) line += " style=" + node.style;
        if (node.card) line += " card=" + numberText(w->getStep());
        if (node.model) line += " model=" + node.model->format();
        if (auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(w)) {
            line += " mode=" + std::to_string(deck->getSelectionMode());
            if (UIF::CUIFValueModel* pages = deck->getModel())
                line += " pages=" + numberText(pages->getMin()) + ".." + numberText(pages->getMax());
        }
        if (auto* clickable = dynamic_cast<UIF::CUIFClickable*>(w)) {
            if (clickable->getRepeatMode() != 0) line += " repeat=" + std::to_string(clickable->getRepeatMode());
            if (!(clickable->Style() & UIF::CUIFClickable::kStyleClickOnPress)) line += " release";
            if (node.enable) line += " enable=" + node.enable->format();
        }
        if (node.step) line += " step=" + numberText(*node.step);
        if (node.fixed) line += " fixed=" + numberText(*node.fixed);
        if (node.reset) line += " reset";
        if (node.nowrap) line += " nowrap";
        if (node.scroll > 0) line += " scroll=" + std::to_string(node.scroll);
        if (node.interactive) line += " interactive";
        if (node.showDefault) line += " showDefault";
        if (node.alternate) line += " alternate";
        if (node.band) line += " band";
        // Marker 0 is a value of its own and is printed, whereas 0 for scroll, autoCycle and
        // autoAdvance prints nothing.
        if (node.marker >= 0) line += " marker=" + std::to_string(node.marker);
        if (node.autoCycle > 0) line += " autoCycle=" + std::to_string(node.autoCycle);
        if (node.autoAdvance > 0) line += " autoAdvance=" + std::to_string(node.autoAdvance);
        if (node.keepRange) line += " keepRange";
        if (node.look) {
            std::string states;
            // The states come from the widget, not from the look, so ones the look does not name
            // can appear. kPressed is included.
            for (std::int32_t i = 0; i <= UIF::CUIFWidget::kPressed; ++i) {
                if (w->findAspect(i)) states += (states.empty() ? "" : ",") + std::to_string(i);
            }
            line += " look=" + node.lookUse + " {" + node.look->format() + "} aspects=" + states;
        }
        if (!node.click.empty()) line += " click=[" + refList(node.click) + "]";
        if (!node.show.empty()) line += " show=[" + refList(node.show) + "]";
        if (!node.hide.empty()) line += " hide=[" + refList(node.hide) + "]";
        if (!node.down.empty()) line += " down=[" + refList(node.down) + "]";
        const std::string wired = wiringOf(node);
        if (!wired.empty()) line += " wired=[" + wired + "]";
    }

    const CBuiltScreen& m_built;
    std::string m_out;
};

}  // namespace

std::string dumpScreen(const CBuiltScreen& built)
{
    return CScreenDumper(built).run();
}

}  // namespace UICZorva::screens
