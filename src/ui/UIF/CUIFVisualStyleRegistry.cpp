/*
 * Resolves a style in two lookups and writes it into the widget. CUIFWidget::Draw reaches the
 * active registry through the style hook; the registry picks a set by widget kind, the set picks a
 * style by walking up the names, and the style overwrites parts of the widget's aspect. Nothing
 * here undoes such a write, so a value stays in the aspect until something else replaces it. Sets
 * and styles are owned through plain pointers and deleted by their holder, while aspects are
 * reference counted.
 */
#include "ui/UIF/CUIFVisualStyleRegistry.h"

#include <cstdio>

namespace UIF {

namespace {

// The draw mode is copied even when the style has no picture, so a style can change the mode and
// leave the widget's own picture in place. If either side has no descriptor, nothing is copied and
// none is made.
void copyStyleBitmap(const CUIFBitmapDescriptor* from, CUIFBitmapDescriptor* to)
{
    if (from == nullptr || to == nullptr) return;
    to->setDrawMode(from->getDrawMode());
    if (from->getBitmap() != nullptr) to->setStreamedBitmap(from->getBitmap());
}

std::string colour(const char* what, const CUIFColor& c)
{
    if (!c.isDefined()) return {};
    char text[64];
    if (!c.isSet()) {
        std::snprintf(text, sizeof text, " %s hidden", what);
    } else if (c.getFillMode() != 0) {
        std::snprintf(text, sizeof text, " %s mode %d", what, int(c.getFillMode()));
    } else {
        std::uint8_t r, g, b;
        c.getRGB(r, g, b);
        std::snprintf(text, sizeof text, " %s (%u, %u, %u)", what, r, g, b);
    }
    return text;
}

std::string bitmap(const char* what, const CUIFBitmapDescriptor* d)
{
    if (d == nullptr) return {};
    return std::string(" ") + what + " mode " + std::to_string(d->getDrawMode()) + (d->getBitmap() ? " picture" : "");
}

}  // namespace

// ---- style

bool CUIFVisualStyleRegistry::CStyle::addAspect(CUIFVisualAspect* aspect)
{
    // The first aspect for a state index wins; a later one is refused, not swapped in.
    if (aspect == nullptr || m_aspects.count(aspect->getStateIndex()) != 0) return false;
    m_aspects.emplace(aspect->getStateIndex(), MMU::CRcPtr<CUIFVisualAspect>(aspect));
    return true;
}

void CUIFVisualStyleRegistry::CStyle::apply(CUIFWidget* widget) const
{
    const std::int32_t state = widget->getStateIndex();
    // findAspect makes nothing, so a state for which the widget holds no aspect stays unstyled.
    CUIFVisualAspect* target = widget->findAspect(state);
    if (target == nullptr) return;
    const auto found = m_aspects.find(state);
    if (found == m_aspects.end()) return;
    const CUIFVisualAspect& style = *found->second.get();
    if (style.fillColor().isDefined()) target->fillColor() = style.fillColor();
    if (style.frameColor().isDefined()) target->frameColor() = style.frameColor();
    // Frame style 0 counts as "not defined", so a style cannot set a widget back to 0.
    if (style.frameStyle() != 0) target->frameStyle() = style.frameStyle();
    copyStyleBitmap(style.getBackBitmap(), target->getBackBitmap());
    copyStyleBitmap(style.getContentBitmap(), target->getContentBitmap());
}

// ---- style set

CUIFVisualStyleRegistry::CStyleSet::~CStyleSet()
{
    for (auto& [name, style] : m_styles) delete style;
}

bool CUIFVisualStyleRegistry::CStyleSet::addStyle(CStyle* style)
{
    if (style == nullptr) return false;
    // emplace leaves the map alone when the name is taken, so false means ownership did not pass.
    return m_styles.emplace(style->getName(), style).second;
}

void CUIFVisualStyleRegistry::CStyleSet::apply(CUIFWidget* widget) const
{
    const char* own = widget->getStyleName();
    // Only the widget's own name is tested here; an ancestor called "self" does not end the walk
    // below.
    if (own != nullptr && std::string(own) == "self") return;
    PegThing* current = widget;
    while (true) {
        const char* name = static_cast<CUIFWidget*>(current)->getStyleName();
        if (name != nullptr) {
            const auto found = m_styles.find(name);
            // A name without a style in this set does not stop the search, nor does an ancestor's
            // "_" name. With a parent "_title" and a grandparent "dialog", the widget gets
            // "dialog" if the set has it.
            if (found != m_styles.end() && (name[0] != '_' || current == widget)) {
                found->second->apply(widget);
                return;
            }
        }
        PegThing* parent = current->Parent();
        // isWidget is false for null too, so this ends the walk at the root and keeps the cast
        // above valid.
        if (!CUIFWidget::isWidget(parent)) return;
        current = parent;
    }
}

// ---- registry

CUIFVisualStyleRegistry::~CUIFVisualStyleRegistry()
{
    // The hook is a plain pointer that Draw calls, so it must be cleared before this object goes.
    if (getActive() == this) setActive(nullptr);
    for (auto& [kind, set] : m_sets) delete set;
}

bool CUIFVisualStyleRegistry::addStyleSet(CStyleSet* set)
{
    if (set == nullptr) return false;
    return m_sets.emplace(set->getKind(), set).second;
}

void CUIFVisualStyleRegistry::apply(CUIFWidget* widget) const
{
    if (widget == nullptr) return;
    const auto found = m_sets.find(widget->getKind());
    if (found != m_sets.end()) found->second->apply(widget);
}

void CUIFVisualStyleRegistry::setActive(CUIFVisualStyleRegistry* registry)
{
    CUIFWidget::setVisualStyleRegistry(registry);
}

CUIFVisualStyleRegistry* CUIFVisualStyleRegistry::getActive()
{
    // Gives null both when no hook is set and when the hook is of another type.
    return dynamic_cast<CUIFVisualStyleRegistry*>(CUIFWidget::getVisualStyleRegistry());
}

std::string CUIFVisualStyleRegistry::dump() const
{
    std::string text;
    for (const auto& [kind, set] : m_sets) {
        for (const auto& [name, style] : set->getStyles()) {
            for (const auto& [state, aspect] : style->getAspects()) {
                const CUIFVisualAspect& a = *aspect.get();
                // A finished line can read: main kind 0 style "title" state 0: frame style 2 fill
                // (10, 20, 30) back mode 2 picture.
                text += m_name + " kind " + std::to_string(kind) + " style \"" + name + "\" state " + std::to_string(state) +
                        ":";
                if (a.frameStyle() != 0) text += " frame style " + std::to_string(a.frameStyle());
                text += colour("fill", a.fillColor()) + colour("frame colour", a.frameColor());
                text += bitmap("back", a.getBackBitmap()) + bitmap("content", a.getContentBitmap()) + "\n";
            }
        }
    }
    return text;
}

}  // namespace UIF
