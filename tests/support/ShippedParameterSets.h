// The parameter elements of the shipped data files as text: each <Element v="Parameter"> with
// its id and fields (ID, Min, Max, Def, Usr, Tmp; a vector's value as its entries), and the
// public sets the class catalogue names ("PAC\<NAME>", whose file is "<NAME>1.xml" in the data
// root). For the tests that look at what the data gives parameters without loading it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shipped_sets {

inline std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The text between <tag ...> and </tag> in the element, trimmed; false when the tag is missing.
inline bool elementText(const std::string& element, const std::string& tag, std::string& out)
{
    const std::size_t open = element.find("<" + tag);
    if (open == std::string::npos) return false;
    const char after = open + tag.size() + 1 < element.size() ? element[open + tag.size() + 1] : '\0';
    if (after != '>' && after != ' ') return false;
    const std::size_t start = element.find('>', open);
    const std::size_t end = element.find("</" + tag + ">", start);
    if (start == std::string::npos || end == std::string::npos) return false;
    out = element.substr(start + 1, end - start - 1);
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!out.empty() && blank(out.back())) out.pop_back();
    std::size_t first = 0;
    while (first < out.size() && blank(out[first])) ++first;
    out.erase(0, first);
    return true;
}

struct CParameterElement {
    std::int32_t id = -1;
    std::string text;
    // The line of the file where it starts.
    std::int32_t line = 0;
};

inline std::vector<CParameterElement> parameterElements(const std::filesystem::path& file)
{
    const std::string xml = readText(file);
    std::vector<CParameterElement> elements;
    const std::string open = "<Element v=\"Parameter\">";
    std::size_t counted = 0;
    std::int32_t line = 1;
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t end = xml.find("</Element>", at);
        if (end == std::string::npos) break;
        for (; counted < at; ++counted) line += xml[counted] == '\n' ? 1 : 0;
        CParameterElement element;
        element.text = xml.substr(at + open.size(), end - at - open.size());
        element.line = line;
        std::string id;
        if (elementText(element.text, "ID", id)) element.id = std::atoi(id.c_str());
        elements.push_back(element);
    }
    return elements;
}

// The public sets of the class catalogue whose files exist.
inline std::vector<std::string> publicSets(const std::filesystem::path& data)
{
    std::vector<std::string> sets;
    const std::string catalogue = readText(data / "ClassCatalog.oba");
    const std::string key = "<ImportFileName>PAC\\";
    for (std::size_t at = catalogue.find(key); at != std::string::npos; at = catalogue.find(key, at + 1)) {
        const std::size_t start = at + key.size();
        const std::string name = catalogue.substr(start, catalogue.find('<', start) - start);
        if (std::filesystem::exists(data / (name + "1.xml"))) sets.push_back(name);
    }
    return sets;
}

}  // namespace shipped_sets
