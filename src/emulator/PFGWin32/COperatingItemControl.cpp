/*
 * Keeps the table of controls by item id and runs each control's windows. After create,
 * createWindows builds the frame and its children from the stored position and visibility, and
 * showInput later opens the input part. Typed text passes from windowProc through applyInput,
 * readNumber and the kind's adjust to the sender, while reported values come back through
 * updateValue. Moves and visibility changes are written to the registry at once, for the next
 * createWindows to read.
 */
#include "emulator/PFGWin32/COperatingItemControl.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "emulator/PFGWin32/COperatingItemList.h"
#include "emulator/PFGWin32/COperatingItemsThread.h"
#include "emulator/PFGWin32/TraceChannel.h"
#include "platform/Registry.h"
#include "platform/ToolWindows.h"

namespace PFGWin32 {

namespace {

// Window thread only.
std::map<std::string, std::unique_ptr<COperatingItemControl>>& controls()
{
    // Allocated once and never deleted, so no static destructor destroys controls at program exit;
    // destroyAll empties the table instead.
    static auto* table = new std::map<std::string, std::unique_ptr<COperatingItemControl>>;
    return *table;
}

void storeFailed(const std::string& key, const char* name)
{
    QEL_TRACE(PFGWin32::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the registry store refused \"", name,
              "\" of ", key, "; the window's state is not kept");
}

}  // namespace

COperatingItemControl::COperatingItemControl(const std::string& itemId, const std::string& description, double value,
                                             double factor, double rangeMin, double rangeMax, const std::string& unit)
    : m_description(description), m_factor(factor), m_itemId(itemId), m_rangeMax(rangeMax), m_rangeMin(rangeMin),
      m_unit(unit), m_value(value)
{
}

COperatingItemControl::~COperatingItemControl() = default;

COperatingItemControl* COperatingItemControl::create(const std::string& itemId, std::uint32_t itemType,
                                                     const std::string& description, double value, double factor,
                                                     double rangeMin, double rangeMax, const std::string& unit)
{
    // Replacing the entry would delete the first control while its pointer may be in use on the
    // operating-items thread.
    if (controls().count(itemId) != 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "a second operating item \"", itemId,
                  "\" is described; its first control stays, the second description is ignored");
        return nullptr;
    }
    std::unique_ptr<COperatingItemControl> control;
    switch (itemType) {
    case 0: control.reset(new CBinaryOperatingItemControl(itemId, description, value, factor, rangeMin, rangeMax, unit)); break;
    case 1: control.reset(new CFloatingOperatingItemControl(itemId, description, value, factor, rangeMin, rangeMax, unit)); break;
    case 2: control.reset(new CRoundOperatingItemControl(itemId, description, value, factor, rangeMin, rangeMax, unit)); break;
    default:
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the operating item \"", itemId, "\" has the unknown kind ",
                  itemType, " (0 binary, 1 floating, 2 round); it gets no control");
        return nullptr;
    }
    // Taken before the move, which leaves the local pointer null; the table owns the control from
    // then on.
    COperatingItemControl* made = control.get();
    controls()[itemId] = std::move(control);
    return made;
}

COperatingItemControl* COperatingItemControl::find(const std::string& itemId)
{
    // Looks up without inserting: an empty slot left for an unknown id would make create refuse
    // that id later.
    auto it = controls().find(itemId);
    return it == controls().end() ? nullptr : it->second.get();
}

void COperatingItemControl::destroyAll()
{
    controls().clear();
}

std::string COperatingItemControl::key() const
{
    return keyPrefix + m_itemId;
}

const std::string& COperatingItemControl::getTitle() const
{
    // The method returns a reference, so the empty title used before the frame exists must outlive
    // the call.
    static const std::string none;
    return m_itemWindow ? m_itemWindow->text() : none;
}

std::string COperatingItemControl::formatValue(double value, double factor)
{
    char text[400];  // room for every double
    // The largest double has 309 digits before the point; sign, point, three decimals and the
    // terminator still fit.
    std::snprintf(text, sizeof text, "%8.3lf", value * factor);
    // A value that prints as zero shows no sign: a shaft at rest is 0.000, not -0.000.
    std::string shown = text;
    const std::size_t minus = shown.find('-');
    // For example, -0.0001 prints as "-0.000" with only zeros and the point after the minus, so a
    // blank replaces the sign and the width stays. -0.012 keeps its sign, and so does -inf.
    if (minus != std::string::npos && shown.find_first_not_of("0.", minus + 1) == std::string::npos) shown[minus] = ' ';
    return shown;
}

double COperatingItemControl::readNumber(const std::string& text)
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    // The sign is read by hand because from_chars accepts no leading plus.
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Without this test from_chars would take the second sign, and "+-5" would read as -5 instead
    // of 0.
    if (p != end && (*p == '+' || *p == '-')) return 0.0;
    double value = 0.0;
    // Does not depend on the locale and stops at the first character that does not fit, so "12abc"
    // gives 12.
    const std::from_chars_result read = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars leaves the value untouched here and does not say which end of the range was
    // passed, so strtod reads the same characters again: "1e999" gives infinity, "1e-999" gives 0.
    if (read.ec == std::errc::result_out_of_range) {
        // atof gives infinity for too large a number and (about) 0 for too small a one.
        const bool large = std::fabs(std::strtod(std::string(p, read.ptr).c_str(), nullptr)) > 1.0;
        value = large ? HUGE_VAL : 0.0;
    } else if (read.ec != std::errc() || std::isnan(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

bool COperatingItemControl::readVisible() const
{
    host::Registry& registry = host::currentUserRegistry();
    // Without the key, or without a stored value below, the item counts as hidden.
    if (!registry.createKey(key())) return false;
    // One byte of data: only the low byte counts.
    const std::optional<std::uint32_t> visible = registry.readValue32(key(), visibleName);
    // A stored 0x100 therefore means hidden and 0x101 visible.
    return visible && (*visible & 0xFFu) != 0;
}

// The caller passes the default position in; a coordinate that is not stored keeps it, each on its
// own.
void COperatingItemControl::readPosition(int& x, int& y) const
{
    host::Registry& registry = host::currentUserRegistry();
    if (!registry.createKey(key())) return;
    if (const std::optional<std::uint32_t> stored = registry.readValue32(key(), xPositionName)) {
        // Restores the sign that savePosition's cast folded away: -10 is stored as 4294967286 and
        // comes back as -10.
        x = static_cast<std::int32_t>(*stored);
    }
    if (const std::optional<std::uint32_t> stored = registry.readValue32(key(), yPositionName)) {
        y = static_cast<std::int32_t>(*stored);
    }
}

std::pair<int, int> COperatingItemControl::getDefaultPosition(COperatingItemsThread& thread) const
{
    // Every item window takes its default slot, stored position or not.
    std::pair<int, int> position = thread.nextDefaultPosition(false);
    readPosition(position.first, position.second);
    return position;
}

void COperatingItemControl::createWindows(COperatingItemsThread& thread)
{
    host::ToolDesktop& desktop = thread.getDesktop();
    const bool visible = readVisible();
    const std::pair<int, int> position = getDefaultPosition(thread);
    m_itemWindow = desktop.createFrame(m_itemId, host::ToolRect{position.first, position.second, width, height}, visible,
                                       [&thread](host::ToolWindow& window, const host::ToolMessage& message) {
                                           thread.itemWindowProc(window, message);
                                       });
    m_valueText = formatValue(m_value, m_factor);
    // The item id on the first row, as a title bar would show it: the host's windows may have
    // none (no window manager draws them under a virtual X server).
    desktop.createChild(*m_itemWindow, host::ToolClass::Static, m_itemId, host::ToolRect{0, 0, 150, nameHeight}, true, true);
    m_valueWindow = desktop.createChild(*m_itemWindow, host::ToolClass::Static, m_valueText,
                                        host::ToolRect{0, nameHeight, 100, 20}, true, true);
    m_editBox = desktop.createChild(*m_itemWindow, host::ToolClass::Edit, "", host::ToolRect{0, nameHeight + 21, 70, 20}, false,
                                    false, true);
    m_setButton = desktop.createChild(*m_itemWindow, host::ToolClass::Button, "Set",
                                      host::ToolRect{80, nameHeight + 21, 60, 20}, false, false);
    desktop.addToolTip(*m_itemWindow, m_description);
    desktop.addToolTip(*m_editBox, m_description);
    // The list files the control under getTitle, which is empty until the frame exists, so this
    // must follow createFrame.
    thread.getList().add(*this, readVisible());
    thread.enterWindow(*m_itemWindow, *this);
}

void COperatingItemControl::showInput(COperatingItemsThread& thread)
{
    // With no window yet the flag stays unset, so a later call can still open the input part.
    if (m_inputShown || !m_itemWindow) return;
    m_inputShown = true;
    thread.nextDefaultPosition(true);
    host::ToolDesktop& desktop = thread.getDesktop();
    // The input row runs from 41 to 61 (nameHeight 20 plus 21, then 20 high), beyond the first
    // height of 45.
    desktop.resize(*m_itemWindow, width, heightWithInput);
    desktop.show(*m_setButton, true);
    desktop.enable(*m_setButton, true);
    desktop.show(*m_editBox, true);
    desktop.enable(*m_editBox, true);
}

void COperatingItemControl::showValue(COperatingItemsThread& thread)
{
    m_valueText = formatValue(m_value, m_factor);
    thread.getDesktop().setText(*m_valueWindow, m_valueText);
}

void COperatingItemControl::updateValue(COperatingItemsThread& thread, double value)
{
    m_value = value;
    // A hidden window keeps its old text; the Show message brings it up to date from m_value.
    // m_valueWindow is null until createWindows has made the frame, so testing it first also
    // protects m_itemWindow.
    if (m_valueWindow && m_itemWindow->isVisible()) showValue(thread);
}

void COperatingItemControl::windowProc(COperatingItemsThread& thread, const host::ToolMessage& message)
{
    switch (message.type) {
    case host::ToolMessage::Show:
        if (message.shown) showValue(thread);
        break;
    case host::ToolMessage::Char:
        // Character 13 is the Enter key; it acts like the button, and only once showInput has
        // enabled that.
        if (message.character == 13 && m_setButton->isEnabled()) applyInput(thread);
        break;
    case host::ToolMessage::Command:
        if (message.code == host::ToolMessage::buttonClicked && message.source == m_setButton) applyInput(thread);
        savePosition(thread);
        break;
    case host::ToolMessage::Move:
        savePosition(thread);
        break;
    default:
        break;
    }
}

void COperatingItemControl::applyInput(COperatingItemsThread&)
{
    const std::string typed = m_editBox->text().substr(0, inputLength);
    // Turns the displayed unit back into the internal one: with factor 100, a typed 50 becomes
    // 0.5.
    const double x = readNumber(typed) / m_factor;
    // A typed 0 with factor 0 gives NaN, which is taken as 0. Infinity does reach adjust: the
    // binary kind makes it 1, the floating kind a range limit, the round kind 0.
    const double y = adjust(std::isnan(x) ? 0.0 : x);
    if (m_sender) m_sender->send(m_itemId, y);
}

void COperatingItemControl::savePosition(COperatingItemsThread& thread)
{
    const host::ToolRect rect = thread.getDesktop().windowRect(*m_itemWindow);
    host::Registry& registry = host::currentUserRegistry();
    // Groups both coordinates into one rewrite of the store.
    host::Registry::Batch batch(registry);
    if (!registry.writeValue32(key(), xPositionName, static_cast<std::uint32_t>(rect.x))) storeFailed(key(), xPositionName);
    if (!registry.writeValue32(key(), yPositionName, static_cast<std::uint32_t>(rect.y))) storeFailed(key(), yPositionName);
}

void COperatingItemControl::setVisible(COperatingItemsThread& thread, bool visible)
{
    // A refused write is only traced; the window still changes for this run.
    if (!host::currentUserRegistry().writeValue32(key(), visibleName, visible ? 1u : 0u)) storeFailed(key(), visibleName);
    host::ToolDesktop& desktop = thread.getDesktop();
    desktop.show(*m_itemWindow, visible);
    if (visible) desktop.raise(*m_itemWindow);
}

double CBinaryOperatingItemControl::adjust(double x) const
{
    // The comparison is exact, so 0.001 already counts as 1, while -0.0 gives 0.
    return x == 0.0 ? 0.0 : 1.0;
}

double CFloatingOperatingItemControl::adjust(double x) const
{
    // The entry is already divided by the factor, so the limits apply in the internal unit: with 0
    // to 10, 12 gives 10.
    if (x < getRangeMin()) return getRangeMin();
    if (x > getRangeMax()) return getRangeMax();
    return x;
}

double CRoundOperatingItemControl::adjust(double x) const
{
    // fmod keeps the sign of x: 2.25 gives 0.25, while -0.25 stays negative and becomes 0.75
    // below.
    const double r = std::fmod(x, 1.0);
    // The remainder of infinity is NaN, which would fail every comparison below.
    if (!std::isfinite(r)) return 0.0;
    if (r >= 0.0) return r;
    // A tiny negative remainder would round up to 1.
    return r + 1.0 < 1.0 ? r + 1.0 : 0.0;
}

}  // namespace PFGWin32
