/*
 * Turns two literal tables of looks into style registries and switches between them when
 * kSkinParameter changes. The table helpers describe looks as plain values, and build() expands
 * them into aspects, which are handed one shared wallpaper provider. Because of that sharing,
 * applyWallpaper() only reloads the provider and picks a registry; the styles are built once, in
 * the constructor. The nested model lists the previews and carries the parameter both ways, and
 * applyWallpaper() also uses it to turn the current value into a file name.
 */
#include "ui/UICUtil/CUIVisualStyleFactory.h"

#include <vector>

#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegThing.h"
#include "serialisation/SERI/IFileContainer.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUISkins.h"

namespace UICUtil {

namespace {

using UIF::CUIFVisualStyleRegistry;

struct Rgb {
    std::uint8_t r, g, b;
};

// The settings of a style's aspects: fill kinds 'c' colour, 'h' hidden, 'm' fill mode 1;
// draw mode -1 leaves the picture descriptor out.
struct Look {
    // build() makes a separate aspect for each state listed here, so {0, 2} gives two aspects with
    // equal settings.
    std::vector<std::int32_t> states;
    std::int32_t frameStyle = 0;
    char fill = 0;
    Rgb fillRgb{};
    bool hasFrameColour = false;
    Rgb frameRgb{};
    std::int32_t back = -1;
    std::int32_t content = -1;
    // Has an effect only when back is 0 or more, since build() sets the provider inside that
    // branch.
    bool wallpaper = false;
};
using Style = std::vector<Look>;

struct Entry {
    std::int32_t kind;
    const char* name;
    Style style;
};

// The helpers take a Look by value and return the changed copy, so they nest and a shared Look is
// never altered. The outermost call is applied last and wins where two set the same field.
Look look(std::vector<std::int32_t> states) { Look l; l.states = std::move(states); return l; }
Look colour(Look l, std::uint8_t r, std::uint8_t g, std::uint8_t b) { l.fill = 'c'; l.fillRgb = {r, g, b}; return l; }
Look hidden(Look l) { l.fill = 'h'; return l; }
Look mode1(Look l) { l.fill = 'm'; return l; }
Look frame(Look l, std::int32_t style) { l.frameStyle = style; return l; }
Look frameColour(Look l, std::uint8_t v) { l.hasFrameColour = true; l.frameRgb = {v, v, v}; return l; }
Look pictures(Look l, std::int32_t content, std::int32_t back) { l.content = content; l.back = back; return l; }
Look back(Look l, std::int32_t mode, bool wallpaper = false) { l.back = mode; l.wallpaper = wallpaper; return l; }

constexpr std::int32_t kPanel = 0, kCardDeck = 1, kValueButton = 3, kActionButton = 4;

// The button looks that several styles share.
Style plainButton(Look normal)
{
    // The caller's look brings its own states and fill; only frame and draw modes are added here.
    // The look for state 2 sets no fill, so build() leaves the aspect's fill as constructed.
    return {pictures(frame(normal, 4), 0, 0), hidden(look({1})), pictures(frame(look({2}), 6), 0, 0)};
}
Style buttonWithFrameOff(Look normal)
{
    return {pictures(frame(normal, 4), 0, 0), frame(hidden(look({1})), 1), pictures(frame(look({2}), 6), 0, 0)};
}
Style resetButton(Look normal)
{
    // There is no separate look for state 2 because the callers pass {0, 2} in normal, which
    // covers it.
    return {pictures(frame(normal, 4), 0, 0), frame(hidden(look({1})), 5)};
}

std::vector<Entry> plainLook()
{
    const Style swgmain = plainButton(hidden(look({0})));
    const Style standard = plainButton(colour(look({0}), 192, 192, 192));
    const Style list = buttonWithFrameOff(colour(look({0}), 221, 221, 187));
    return {
        {kCardDeck, "_wallpaper", {back(look({0}), 0)}},
        {kPanel, "_swgwysiwyg", {colour(look({0}), 255, 255, 0)}},
        {kPanel, "_dialog", {colour(look({0}), 255, 255, 0)}},
        {kPanel, "_dialogbar", {hidden(look({0}))}},
        {kPanel, "_delemiter", {frameColour(colour(frame(look({0}), 2), 98, 98, 98), 98)}},
        {kPanel, "_swgutility", {colour(look({0}), 192, 192, 192)}},
        {kPanel, "_wallpaper", {back(look({0}), 0)}},
        {kPanel, "_background", {back(look({0}), 3)}},
        {kPanel, "_transparent", {mode1(look({0}))}},
        {kPanel, "_box", {frameColour(frame(hidden(look({0, 2})), 7), 128)}},
        {kValueButton, "swgmain", swgmain},
        {kValueButton, "default", standard},
        {kValueButton, "reset", resetButton(colour(look({0, 2}), 192, 192, 192))},
        {kActionButton, "swgmain", swgmain},
        {kActionButton, "default", standard},
        {kActionButton, "ok", standard},
        {kActionButton, "esc", standard},
        {kActionButton, "list", list},
        {kActionButton, "_transparent", buttonWithFrameOff(mode1(look({0})))},
        {kActionButton, "scroll", list},
    };
}

std::vector<Entry> wallpaperLook()
{
    const Style swgmain = plainButton(mode1(look({0})));
    const Style standard = buttonWithFrameOff(mode1(look({0})));
    // pictures() leaves back at -1 and the outer back() then sets it to 2, so the first look ends
    // with content mode 0 and back mode 2.
    const Style scroll = {back(pictures(frame(mode1(look({0})), 4), 0, -1), 2), frame(hidden(look({1})), 7),
                          pictures(frame(look({2}), 6), 0, 0)};
    // No draw modes are set, so both picture descriptors are left alone. The three looks expand to
    // four aspects, as the first serves states 0 and 4.
    const Style list = {frame(mode1(look({0, 4})), 4), frame(hidden(look({1})), 1), frame(look({2}), 6)};
    return {
        {kCardDeck, "_wallpaper", {back(look({0}), 3, true)}},
        {kCardDeck, "_background", {back(look({0}), 3)}},
        {kPanel, "_swgwysiwyg", {hidden(look({0}))}},
        {kPanel, "_swgutility", {hidden(look({0}))}},
        {kPanel, "_dialogbar", {mode1(look({0}))}},
        {kPanel, "_delemiter", {frameColour(colour(frame(look({0}), 2), 235, 235, 235), 235)}},
        {kPanel, "_dialog", {hidden(look({0}))}},
        {kPanel, "_wallpaper", {back(look({0}), 3, true)}},
        {kPanel, "_background", {back(look({0}), 3)}},
        {kPanel, "_transparent", {mode1(look({0}))}},
        {kPanel, "_box", {frameColour(frame(mode1(look({0, 2})), 7), 245)}},
        {kPanel, "_3d", {pictures(look({0}), 1, 1)}},
        {kValueButton, "swgmain", swgmain},
        {kValueButton, "default", standard},
        {kValueButton, "reset", resetButton(mode1(look({0, 2})))},
        {kActionButton, "swgmain", swgmain},
        {kActionButton, "default", standard},
        {kActionButton, "scroll", scroll},
        {kActionButton, "ok", swgmain},
        {kActionButton, "esc", swgmain},
        {kActionButton, "list", list},
        {kActionButton, "_transparent", standard},
    };
}

std::unique_ptr<CUIFVisualStyleRegistry> build(const char* name, const std::vector<Entry>& entries,
                                               UIF::CUIFStreamedBitmapProvider* wallpaper)
{
    auto registry = std::make_unique<CUIFVisualStyleRegistry>(name);
    for (const Entry& entry : entries) {
        CUIFVisualStyleRegistry::CStyleSet* set = nullptr;
        // Entries of one kind share a style set, made when the kind first turns up. The 20 entries
        // of plainLook() thus end in four sets, and entries of a kind need not be adjacent.
        const auto found = registry->getStyleSets().find(entry.kind);
        if (found != registry->getStyleSets().end()) {
            set = found->second;
        } else {
            set = new CUIFVisualStyleRegistry::CStyleSet(entry.kind);
            registry->addStyleSet(set);
        }
        auto* style = new CUIFVisualStyleRegistry::CStyle(entry.name);
        for (const Look& l : entry.style) {
            for (std::int32_t state : l.states) {
                auto* aspect = new UIF::CUIFVisualAspect(state);
                aspect->frameStyle() = l.frameStyle;
                if (l.fill == 'c') aspect->fillColor().setRGB(l.fillRgb.r, l.fillRgb.g, l.fillRgb.b);
                if (l.fill == 'h') aspect->fillColor().setEnabled(false);
                if (l.fill == 'm') aspect->fillColor().setFillMode(1);
                if (l.hasFrameColour) aspect->frameColor().setRGB(l.frameRgb.r, l.frameRgb.g, l.frameRgb.b);
                // 0 is a real draw mode, so the test is against -1 and not for a nonzero value.
                if (l.back >= 0) {
                    aspect->backBitmap()->setDrawMode(l.back);
                    // The provider has no picture yet when the constructor builds the styles;
                    // applyWallpaper() loads it later.
                    if (l.wallpaper) aspect->backBitmap()->setStreamedBitmap(wallpaper);
                }
                if (l.content >= 0) aspect->contentBitmap()->setDrawMode(l.content);
                style->addAspect(aspect);
            }
        }
        // A style that the set turns down still belongs to this function and would leak without
        // the delete.
        if (!set->addStyle(style)) delete style;
    }
    return registry;
}

}  // namespace

// ---- the wallpaper list

CUIVisualStyleFactory::CModelStyles::CModelStyles() : CUIModelFileContainer(kWallpaperArchive, "*_.png")
{
    // The pattern keeps the full pictures in the same archive out of the list: "sky_.png" matches,
    // "sky.png" does not.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kSkinParameter, true);
}

CUIVisualStyleFactory::CModelStyles::~CModelStyles()
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kSkinParameter, false);
}

float CUIVisualStyleFactory::CModelStyles::getValue()
{
    std::int32_t value = 0;
    return CUISkins::currentValue(value) ? static_cast<float>(value) : -1.0f;
}

void CUIVisualStyleFactory::CModelStyles::setValue(float value)
{
    // Keeps the cast defined: 2147483647.0f rounds up to 2147483648, so the strict comparison
    // admits at most 2147483520, and NaN fails both tests. Nothing is stored here; getValue()
    // reads the value back from CUISkins.
    if (value > -2147483648.0f && value < 2147483647.0f) sendLong(kSkinParameter, static_cast<std::int32_t>(value));
}

void CUIVisualStyleFactory::CModelStyles::receive(const PARI::CMsgPARParameterChanged&)
{
    // The message content is not used, because observers fetch the new value through getValue().
    notifyAll();
}

// ---- the factory

CUIVisualStyleFactory::CUIVisualStyleFactory() : m_wallpaper(new UIF::CUIFStreamedBitmapProvider)
{
    buildRegistries();
    subscribe(kSkinParameter, true);
}

CUIVisualStyleFactory::~CUIVisualStyleFactory()
{
    // The order matters: unsubscribe first so that no change reaches a half-dismantled factory,
    // then clear the active pointer before its registry is deleted, and release the wallpaper last
    // because aspects in the registries were given it.
    subscribe(kSkinParameter, false);
    UIF::CUIFVisualStyleRegistry::setActive(nullptr);
    m_registries.clear();
    m_wallpaper = nullptr;
}

void CUIVisualStyleFactory::buildRegistries()
{
    m_registries["0"] = build("0", plainLook(), m_wallpaper.get());
    m_registries["1"] = build("1", wallpaperLook(), m_wallpaper.get());
}

UIF::CUIFVisualStyleRegistry* CUIVisualStyleFactory::getRegistry(const std::string& name) const
{
    const auto found = m_registries.find(name);
    return found == m_registries.end() ? nullptr : found->second.get();
}

void CUIVisualStyleFactory::close()
{
    QEL_ASSERT(false);
}

void CUIVisualStyleFactory::receive(const PARI::CMsgPARParameterChanged&)
{
    applyWallpaper();
}

void CUIVisualStyleFactory::applyWallpaper()
{
    std::int32_t value = 0;
    if (!CUISkins::currentValue(value)) return;
    MMU::CRcPtr<SERI::IFileContainer> archive = SERI::IFileContainer::CFactory::getInstance().getContainer(kWallpaperArchive);
    if (archive.isNull()) return;
    std::string name;
    {
        // A temporary model maps the parameter value to a preview name. The name is copied out, so
        // the model can go at the end of the block.
        MMU::CRcPtr<CModelStyles> styles(new CModelStyles);
        name = styles->getSelectedName();
    }
    bool decoded = false;
    // Cutting at the last underscore keeps earlier ones: "blue_sky_.png" is cut at index 8, giving
    // the stem "blue_sky" and the members "blue_sky.gif" and "blue_sky.png". An empty name has no
    // underscore and ends in the plain look.
    const std::size_t cut = name.rfind('_');
    if (cut != std::string::npos) {
        const std::string stem = name.substr(0, cut);
        for (const char* type : {"gif", "png"}) {
            const std::string member = stem + "." + type;
            // Size 0 counts as absent. The first member with a size decides the result, so the png
            // is tried only when the gif has none, not when the gif fails to decode.
            if (archive->getEntrySize(member) == 0) continue;
            decoded = m_wallpaper->loadFromReader(new CUIBitmapStreamFactory::CStreamReader(archive->openEntry(member), type));
            break;
        }
    }
    if (!decoded) m_wallpaper->loadFromReader(nullptr);
    UIF::CUIFVisualStyleRegistry* active = getRegistry(decoded ? "1" : "0");
    UIF::CUIFVisualStyleRegistry::setActive(active ? active : getRegistry("0"));
    // Posted after the switch, so the queued redraw of the whole presentation finds the new
    // registry active.
    if (PegMessageQueue* queue = PegThing::MessageQueue()) queue->Push(PegMessage(PM_DRAW, PegThing::Presentation()));
}

}  // namespace UICUtil
