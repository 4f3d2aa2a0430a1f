// Every value that a shipped data file gives a parameter (the public sets, the advisor's
// recommendations, the presser-foot and thread tables, the profiles' lists) is of the
// parameter's catalogue type and lies in its range: its own Min and Max, and those of every
// public set that serves the parameter. A profile list's entries lie in the range of the
// setting they are applied to. A fault names the file, its line, the parameter and the value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"
#include "support/BuildPaths.h"
#include "support/ShippedParameterSets.h"
#include "ui/UICZorva/CUIProfile.h"

namespace {

namespace fs = std::filesystem;
using PARI::CVariant;

struct CRange {
    std::string where;
    double min = -HUGE_VAL;
    double max = HUGE_VAL;
};

bool number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

// The entries of a value: the text of a scalar, the <e> entries or the blank-separated words of
// a vector.
std::vector<std::string> entriesOf(const std::string& text, bool vector)
{
    if (!vector) return {text};
    std::vector<std::string> entries;
    std::string rest = text;
    for (const char* tag : {"<e>", "</e>"}) {
        for (std::size_t at = rest.find(tag); at != std::string::npos; at = rest.find(tag)) rest.replace(at, std::string(tag).size(), " ");
    }
    std::string word;
    bool quoted = false;
    for (char c : rest + " ") {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
            if (!word.empty()) entries.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return entries;
}

std::uint32_t elementType(std::uint32_t type)
{
    switch (type) {
    case CVariant::LongVector: return CVariant::Long;
    case CVariant::DoubleVector: return CVariant::Float;
    case CVariant::StringVector: return CVariant::String;
    default: return type;
    }
}

// Why the entry does not fit the type, "" when it does.
std::string typeFault(const std::string& entry, std::uint32_t type, double& value)
{
    if (type == CVariant::String || type == CVariant::ByteArray) return "";
    if (!number(entry, value)) return "is not a number";
    if (type == CVariant::Bool && value != 0.0 && value != 1.0) return "is not 0 or 1";
    if (type == CVariant::Long && value != std::floor(value)) return "is not a whole number";
    return "";
}

class ShippedValues {
public:
    explicit ShippedValues(const fs::path& data) : m_data(data)
    {
        for (const std::string& set : shipped_sets::publicSets(data)) {
            for (const shipped_sets::CParameterElement& element : shipped_sets::parameterElements(data / (set + "1.xml"))) {
                CRange range{"set \"" + set + "\""};
                if (readRange(element.text, range)) m_served[element.id].push_back(range);
            }
        }
        // A profile list holds values of its setting.
        for (const UICZorva::CUIProfile::CSetting& setting : UICZorva::CUIProfile::kSettings) m_valueOf[setting.presets] = setting.value;
    }

    std::string faults() const
    {
        std::string found;
        for (const auto& entry : fs::recursive_directory_iterator(m_data)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
            for (const shipped_sets::CParameterElement& element : shipped_sets::parameterElements(entry.path())) {
                found += faultsOf(element, fs::relative(entry.path(), m_data).string());
            }
        }
        return found;
    }

private:
    static bool readRange(const std::string& element, CRange& range)
    {
        std::string text;
        bool any = false;
        if (shipped_sets::elementText(element, "Min", text) && number(text, range.min)) any = true;
        if (shipped_sets::elementText(element, "Max", text) && number(text, range.max)) any = true;
        return any;
    }

    std::string faultsOf(const shipped_sets::CParameterElement& element, const std::string& file) const
    {
        const std::string where = file + ":" + std::to_string(element.line) + ": ";
        if (!PARI::CParamInfo::exists(element.id)) return where + std::to_string(element.id) + " is not a parameter\n";
        const std::uint32_t type = PARI::CParamInfo::getType(element.id);
        const bool vector = type == CVariant::LongVector || type == CVariant::DoubleVector || type == CVariant::StringVector;
        const std::string name = PARI::CParamInfo::getName(element.id);
        // The ranges the values must keep: the element's own, its setting's when it is a
        // profile list, and those of the sets that serve the parameter.
        std::vector<CRange> ranges;
        CRange own{"its own range"};
        if (readRange(element.text, own)) ranges.push_back(own);
        const auto setting = m_valueOf.find(element.id);
        const std::int32_t servedId = setting == m_valueOf.end() ? element.id : setting->second;
        if (auto served = m_served.find(servedId); served != m_served.end()) {
            for (CRange range : served->second) {
                if (servedId != element.id) range.where += " of " + std::string(PARI::CParamInfo::getName(servedId));
                ranges.push_back(range);
            }
        }
        std::string found;
        for (const char* field : {"Def", "Usr", "Tmp", "Min", "Max"}) {
            std::string text;
            if (!shipped_sets::elementText(element.text, field, text) || text.empty()) continue;
            const bool limit = std::string(field) == "Min" || std::string(field) == "Max";
            for (const std::string& entry : entriesOf(text, vector && !limit)) {
                double value = 0.0;
                const std::string typeProblem = typeFault(entry, elementType(type), value);
                if (!typeProblem.empty()) {
                    found += where + name + " " + field + " " + entry + " " + typeProblem + "\n";
                    continue;
                }
                if (limit || elementType(type) == CVariant::String) continue;
                for (const CRange& range : ranges) {
                    if (value < range.min || value > range.max) {
                        found += where + name + " " + field + " " + entry + " is outside " + range.where + "\n";
                    }
                }
            }
        }
        return found;
    }

    fs::path m_data;
    std::map<std::int32_t, std::vector<CRange>> m_served;
    std::map<std::int32_t, std::int32_t> m_valueOf;
};

}  // namespace

TEST(ShippedValuesInRange, EveryValueOfTheShippedDataFitsItsParameter)
{
    EXPECT_EQ(ShippedValues(fs::path(QEL_SOURCE_DIR) / "data").faults(), "");
}
