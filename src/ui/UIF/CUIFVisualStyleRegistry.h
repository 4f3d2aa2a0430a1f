// Named visual styles: per widget kind a style set, per style name a style, per state index an
// aspect. Applied to a widget before it draws, the active registry finds the style of the
// widget's own name or of its nearest named widget ancestor, and copies the values the style
// defines for the widget's current state into the widget's aspect. A name starting with "_"
// styles only the widget that carries it; a widget named "self" keeps its own look. Window
// thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

class CUIFVisualStyleRegistry : public IUIFVisualStyleHook {
public:
    class CStyle {
    public:
        explicit CStyle(std::string name) : m_name(std::move(name)) {}
        const std::string& getName() const { return m_name; }
        // Adds the aspect under its state index (taking a reference); false when the index is taken.
        bool addAspect(CUIFVisualAspect* aspect);
        void apply(CUIFWidget* widget) const;
        const std::map<std::int32_t, MMU::CRcPtr<CUIFVisualAspect>>& getAspects() const { return m_aspects; }

    private:
        std::string m_name;
        std::map<std::int32_t, MMU::CRcPtr<CUIFVisualAspect>> m_aspects;
    };

    class CStyleSet {
    public:
        explicit CStyleSet(std::int32_t kind) : m_kind(kind) {}
        ~CStyleSet();
        CStyleSet(const CStyleSet&) = delete;
        CStyleSet& operator=(const CStyleSet&) = delete;
        std::int32_t getKind() const { return m_kind; }
        // Owns the style from now on; false (the caller keeps it) when the name is taken.
        bool addStyle(CStyle* style);
        void apply(CUIFWidget* widget) const;
        const std::map<std::string, CStyle*>& getStyles() const { return m_styles; }

    private:
        std::int32_t m_kind;
        std::map<std::string, CStyle*> m_styles;
    };

    CUIFVisualStyleRegistry() = default;
    explicit CUIFVisualStyleRegistry(std::string name) : m_name(std::move(name)) {}
    ~CUIFVisualStyleRegistry() override;
    CUIFVisualStyleRegistry(const CUIFVisualStyleRegistry&) = delete;
    CUIFVisualStyleRegistry& operator=(const CUIFVisualStyleRegistry&) = delete;

    const std::string& self() const { return m_name; }
    // Owns the set from now on; false (the caller keeps it) when its kind is taken.
    bool addStyleSet(CStyleSet* set);
    void apply(CUIFWidget* widget) const;
    void applyStyles(CUIFWidget* widget) override { apply(widget); }
    const std::map<std::int32_t, CStyleSet*>& getStyleSets() const { return m_sets; }

    // The registry every widget applies before it draws (null: none).
    static void setActive(CUIFVisualStyleRegistry* registry);
    static CUIFVisualStyleRegistry* getActive();

    // One line per aspect: "<registry> kind <k> style \"<name>\" state <i>:" and the values it
    // defines, in key order.
    std::string dump() const;

private:
    std::string m_name;
    std::map<std::int32_t, CStyleSet*> m_sets;
};

}  // namespace UIF
