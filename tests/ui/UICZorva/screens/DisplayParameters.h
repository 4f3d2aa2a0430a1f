// The list of the parameters the display shows, docs/display-parameters.md: every parameter
// that a registered screen description binds (ScreenParameters.h: the arguments of its words
// and what the models of its words read), with the windows that bind it and where its value
// comes from in the running program. A source is a shipped public set (the data's "<NAME>1.xml"
// of each "PAC\<NAME>" record of the class catalogue) or one of the tables below: a package or
// the emulated machine that publishes it, a value that exists only while something runs, or
// one shown only with a machine component that is not part of the system.
//
// The whole-program test reads the list back (readDisplayList) and expects a value at start
// for every parameter but those of the second table of the page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"
#include "support/ShippedParameterSets.h"
#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UICZorva/screens/ScreenParameters.h"

namespace display_parameters {

// The simulator's own window binds emulated items, not parameters of the display.
inline bool isDisplayWindow(const std::string& name) { return name != "simulation" && name != "gallery"; }

enum class CWhen : std::uint8_t {
    // The value is there from the start on and follows every change.
    Always,
    // The value exists only while something runs (a service test, a measurement).
    WhileRunning,
    // Only with a machine component that is not part of the system.
    OnlyWith,
};

struct CSource {
    std::int32_t first;
    std::int32_t last;
    CWhen when;
    const char* text;
};

// Who publishes what no shipped set gives a default.
inline const std::vector<CSource>& publishedSources()
{
    static const std::vector<CSource> sources = {
        {14, 14, CWhen::Always, "the user profile: stitch regulation applies the current profile's tension at its first start"},
        {54, 54, CWhen::Always, "the emulated machine: the presser-foot lever (item PresserFootLifted)"},
        {141, 141, CWhen::Always, "MSS: the foot control's position"},
        {142, 142, CWhen::Always, "the emulated machine: the upper-thread sensor (item UpperThreadInserted)"},
        {146, 147, CWhen::Always, "UMS: the crank sensor's absolute track (point eDI_AbsoluteMachinePosition)"},
        {151, 151, CWhen::Always, "UMS: the shaft position"},
        {152, 152, CWhen::WhileRunning, "UMS: the power evaluator, every 2 s while the power changes (the motor runs)"},
        {158, 158, CWhen::Always, "UMS: the shaft speed"},
        {175, 175, CWhen::WhileRunning, "the service test's script, while its test runs"},
        {178, 178, CWhen::OnlyWith, "a presser foot's own set that holds it (none is shipped)"},
        {196, 196, CWhen::OnlyWith, "the needle-position driver"},
        {215, 216, CWhen::OnlyWith, "the sewing-pattern control"},
        {227, 227, CWhen::OnlyWith, "the sewing-pattern control"},
        {245, 247, CWhen::WhileRunning, "ASL: the left sensor's movement while the sensor-foot test runs"},
        {325, 325, CWhen::OnlyWith, "the upper feed's driver"},
        {335, 335, CWhen::WhileRunning, "the setup's theme and texture pages, once a style is chosen (until then the display keeps its looks' own colours)"},
        {357, 357, CWhen::OnlyWith, "a presser foot's own set that holds it (none is shipped)"},
        {359, 359, CWhen::OnlyWith, "a presser foot's own set that holds it (none is shipped)"},
        {369, 369, CWhen::WhileRunning, "PFRPelmo2: once a foot is read (the lever up)"},
        {441, 448, CWhen::Always, "ASL: the sensor foot's information, once it has answered"},
        {454, 457, CWhen::Always, "MAC: the versions and sizes, at start"},
        {468, 477, CWhen::Always, "MAC: the stitch counters and working times"},
        {490, 491, CWhen::Always, "MAC: the stitch counters"},
        {506, 506, CWhen::Always, "BCP and TTAVX1: the service value"},
        {513, 513, CWhen::Always, "MAC: the free flash space, at start"},
        {627, 628, CWhen::Always, "TTAVX1: the tension curves"},
        {649, 649, CWhen::WhileRunning, "the service test's script, while its test runs"},
        {671, 671, CWhen::WhileRunning, "TTAVX1: the measured tension while the tension calibration regulates"},
        {678, 680, CWhen::WhileRunning, "ASL: the right sensor's movement while the sensor-foot test runs"},
        {681, 681, CWhen::Always, "ASL: the sensor foot's left sensor, once it has answered"},
        {682, 682, CWhen::Always, "ASL: the sensor foot's right sensor, once one answers (the emulated foot has the left one only)"},
    };
    return sources;
}

inline const CSource* publishedSource(std::int32_t id)
{
    for (const CSource& source : publishedSources()) {
        if (id >= source.first && id <= source.last) return &source;
    }
    return nullptr;
}

// One parameter of a shipped set.
struct CShipped {
    std::string set;
    std::string def;
    std::string min;
    std::string max;
    bool hasDefault = false;
};

inline std::map<std::int32_t, std::vector<CShipped>> shippedParameters(const std::filesystem::path& data)
{
    std::map<std::int32_t, std::vector<CShipped>> shipped;
    for (const std::string& set : shipped_sets::publicSets(data)) {
        for (const shipped_sets::CParameterElement& element : shipped_sets::parameterElements(data / (set + "1.xml"))) {
            CShipped entry;
            entry.set = set;
            entry.hasDefault = shipped_sets::elementText(element.text, "Def", entry.def);
            shipped_sets::elementText(element.text, "Min", entry.min);
            shipped_sets::elementText(element.text, "Max", entry.max);
            shipped[element.id].push_back(entry);
        }
    }
    return shipped;
}

inline const char* typeName(std::int32_t id)
{
    switch (PARI::CParamInfo::getType(id)) {
    case PARI::CVariant::Bool: return "bool";
    case PARI::CVariant::Long: return "long";
    case PARI::CVariant::Float: return "float";
    case PARI::CVariant::String: return "text";
    case PARI::CVariant::LongVector: return "long vector";
    case PARI::CVariant::DoubleVector: return "double vector";
    case PARI::CVariant::StringVector: return "text vector";
    default: return "bytes";
    }
}

struct CDisplayParameter {
    std::int32_t id = 0;
    std::set<std::string> windows;
    bool shown = false;
    std::vector<CShipped> shipped;
    const CSource* published = nullptr;

    bool hasDefault() const
    {
        for (const CShipped& s : shipped) {
            if (s.hasDefault) return true;
        }
        return false;
    }
    CWhen when() const { return hasDefault() || published == nullptr ? CWhen::Always : published->when; }
    // A source of its value at all.
    bool hasSource() const { return hasDefault() || published != nullptr; }
};

inline std::map<std::int32_t, CDisplayParameter> displayParameters(const std::filesystem::path& data)
{
    const auto shipped = shippedParameters(data);
    std::map<std::int32_t, CDisplayParameter> parameters;
    for (UICZorva::screens::CDescriptionAccessor accessor : UICZorva::screens::registeredDescriptions()) {
        const UICZorva::screens::Description& description = accessor();
        if (!isDisplayWindow(description.name)) continue;
        for (const UICZorva::screens::CParameterUse& use : UICZorva::screens::parameterUses(description)) {
            CDisplayParameter& parameter = parameters[use.id];
            parameter.id = use.id;
            parameter.windows.insert(description.name);
            parameter.shown = parameter.shown || use.shown;
        }
    }
    for (auto& [id, parameter] : parameters) {
        if (auto it = shipped.find(id); it != shipped.end()) parameter.shipped = it->second;
        parameter.published = publishedSource(id);
    }
    return parameters;
}

inline std::string sourceText(const CDisplayParameter& parameter)
{
    std::string text;
    for (const CShipped& s : parameter.shipped) {
        if (!text.empty()) text += "; ";
        text += "set \"" + s.set + "\"";
        if (s.hasDefault) text += s.def.find('<') == std::string::npos ? ", default " + (s.def.empty() ? "\"\"" : s.def) : ", a default list";
        if (!s.min.empty() || !s.max.empty()) text += ", " + (s.min.empty() ? "-" : s.min) + " to " + (s.max.empty() ? "-" : s.max);
    }
    if (parameter.published != nullptr) {
        if (!text.empty()) text += "; ";
        text += parameter.published->text;
    }
    return text.empty() ? "none" : text;
}

inline std::string windowsText(const CDisplayParameter& parameter)
{
    std::string text;
    for (const std::string& window : parameter.windows) text += (text.empty() ? "" : ", ") + window;
    return text + (parameter.shown ? "" : " (set only)");
}

inline std::string row(const CDisplayParameter& parameter)
{
    return "| " + std::to_string(parameter.id) + " | `" + PARI::CParamInfo::getName(parameter.id) + "` | " + typeName(parameter.id) +
           " | " + windowsText(parameter) + " | " + sourceText(parameter) + " |\n";
}

inline constexpr const char* kSecondTable = "## Values that exist only at times";

inline std::string displayListPage(const std::filesystem::path& data)
{
    const auto parameters = displayParameters(data);
    std::string page =
        "# The parameters the display shows\n"
        "\n"
        "<!-- Made by the test DisplayParameters.TheListIsCurrent (tests/ui/UICZorva/screens/) from the\n"
        "     screen descriptions, the models of their words and the shipped data: QEL_UPDATE_GOLDEN=1\n"
        "     writes it anew. Do not edit. -->\n"
        "\n"
        "Every parameter that a window of the display binds, by id (`docs/parameters.md` has them all),\n"
        "with the windows that bind it and where its value comes from in the running program on the\n"
        "shipped data. A widget bound to a parameter without a value is not drawn, so each of these\n"
        "has a source: a shipped public set that gives its default (`docs/persistence-formats.md`:\n"
        "\"set NAME\", with its range), a package that publishes it, or the emulated machine\n"
        "(`docs/emulator.md`). \"set only\" marks a parameter that the window's actions set or read\n"
        "but no widget shows. The windows CUIWinSewTest and CUIWinEbyTest are the developer test\n"
        "screens of the sewing and embroidery views.\n"
        "\n"
        "| id | name | type | windows | value from |\n"
        "|---|---|---|---|---|\n";
    for (const auto& [id, parameter] : parameters) {
        if (parameter.when() == CWhen::Always) page += row(parameter);
    }
    page += std::string("\n") + kSecondTable +
            "\n"
            "\n"
            "These have a value only while what their source says runs, or only on a machine with the\n"
            "component named; the pages that show them are empty there until then.\n"
            "\n"
            "| id | name | type | windows | value from |\n"
            "|---|---|---|---|---|\n";
    for (const auto& [id, parameter] : parameters) {
        if (parameter.when() != CWhen::Always) page += row(parameter);
    }
    return page;
}

// The ids of the page's tables: the first (values from the start on) and the second.
struct CDisplayList {
    std::vector<std::int32_t> always;
    std::vector<std::int32_t> atTimes;
};

inline CDisplayList readDisplayList(const std::filesystem::path& page)
{
    CDisplayList list;
    std::ifstream in(page);
    std::string line;
    bool second = false;
    while (std::getline(in, line)) {
        if (line.rfind(kSecondTable, 0) == 0) second = true;
        if (line.size() < 3 || line[0] != '|' || line[2] < '0' || line[2] > '9') continue;
        (second ? list.atTimes : list.always).push_back(std::atoi(line.c_str() + 2));
    }
    return list;
}

}  // namespace display_parameters
