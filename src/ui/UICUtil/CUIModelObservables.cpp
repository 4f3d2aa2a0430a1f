/*
 * Collects the registered observables into text rows by acting as the typed writer that the admin
 * writes into. A text with nothing pending starts a line, and the next text, number or decimal
 * completes it into a row. Each refresh drops the old rows and makes two passes, observables first
 * and reactives second, with m_reactives telling writeString which pass is running. The first
 * customized widget starts the timer that repeats this.
 */
#include "ui/UICUtil/CUIModelObservables.h"

#include <cctype>
#include <cstdio>

#include "framework/TCSI/CObservablesAdmin.h"
#include "ui/UICUtil/ListIndex.h"

namespace UICUtil {

namespace {

constexpr std::string_view kClassPrefix = "class";
constexpr std::string_view kStartupScripts = "startupscripts.zip|";

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string withoutClassWord(const std::string& text)
{
    return startsWith(text, "class ") ? text.substr(6) : text;
}

// A class name as this platform's type information spells it (a qualified C++ name, without a
// leading "class "): script names and observable names never read so.
bool isTypeName(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The dot and the bar are not in the set, so "startupscripts.zip|init" is no type name.
        if (!std::isalnum(u) && std::string_view("_:<>, *&()").find(c) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

UIF::IUIFTextProvider* CUIModelObservables::CObservable::getValueTextProvider()
{
    // Made at the first request and kept, as the row's text does not change after construction.
    if (m_provider.isNull()) m_provider = new UIF::CUIFSimpleTextProvider(m_text.c_str(), true);
    return m_provider.get();
}

CUIModelObservables::CUIModelObservables(std::string filter) : m_filter(std::move(filter)) {}

CUIModelObservables::~CUIModelObservables()
{
    clearRows();
}

void CUIModelObservables::customizeWidget(UIF::CUIFWidget*)
{
    // Later widgets share the rows and the timer already running.
    if (m_started) return;
    m_started = true;
    refresh();
    startPeriodic(kRefreshMs);
}

void CUIModelObservables::receive(const MSGI::CMsgTimer&)
{
    refresh();
}

void CUIModelObservables::clearRows()
{
    m_rows.clear();
    m_hasPending = false;
    m_pending.clear();
}

void CUIModelObservables::refresh()
{
    clearRows();
    TCSI::CObservablesAdmin& admin = TCSI::CObservablesAdmin::instance();
    admin.writeObservables(*this);
    // A name still waiting for its value must not be completed by the first text of the reactives.
    m_hasPending = false;
    m_reactives = true;
    admin.writeReactives(*this);
    m_reactives = false;
    m_hasPending = false;
    notifyAll();
}

UIF::CUIFPresentationModel* CUIModelObservables::getItemModel(float value)
{
    return entryAt(m_rows, value);
}

UIF::IUIFTextProvider* CUIModelObservables::getValueTextProvider()
{
    if (m_filter.empty() || m_rows.empty()) return nullptr;
    return m_rows.front()->getValueTextProvider();
}

void CUIModelObservables::complete(std::string line)
{
    m_rows.emplace_back(new CObservable(std::move(line)));
    m_hasPending = false;
    m_pending.clear();
}

BTI::ITypedWriter& CUIModelObservables::writeString(const std::string& value)
{
    if (!m_hasPending) {
        // A name the filter refuses leaves nothing pending, so the number after it is dropped as
        // well.
        if (m_filter.empty() || m_filter == value) {
            m_hasPending = true;
            m_pending = value;
        }
    } else if (startsWith(m_pending, kClassPrefix) || (m_reactives && isTypeName(m_pending))) {
        // The pending text only announces a class and is left out: "class Runner" followed by
        // "class Idle" gives the row "Idle".
        complete(withoutClassWord(value));
    } else if (startsWith(m_pending, kStartupScripts)) {
        // The archive prefix is cut off: "startupscripts.zip|init" with "done" gives "init: done".
        complete(m_pending.substr(kStartupScripts.size()) + ": " + value);
    } else {
        complete(m_pending + ": " + value);
    }
    return *this;
}

BTI::ITypedWriter& CUIModelObservables::number(std::int32_t value)
{
    if (m_hasPending) complete(m_pending + ": " + std::to_string(value));
    return *this;
}

BTI::ITypedWriter& CUIModelObservables::decimal(double value)
{
    if (m_hasPending) {
        char text[64];
        // A very large double has over 300 digits in this format; snprintf cuts the text to the
        // buffer.
        std::snprintf(text, sizeof text, ": %f", value);
        complete(m_pending + text);
    }
    return *this;
}

}  // namespace UICUtil
