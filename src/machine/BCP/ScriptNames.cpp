/*
 * Checks names by a list of permitted characters and turns an accepted script name into the path
 * its loader takes.
 */
#include "machine/BCP/ScriptNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace BCP {

namespace {

constexpr std::array<const char*, 5> kArchivePrefixes = {"", "startup", "service", "test", "lmv"};

bool isNameCharacter(char c, bool withDots)
{
    // std::isalnum needs a non-negative argument, hence the cast; the 0x80 limit keeps out letters
    // a locale might add.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) != 0 || c == '_' || (withDots && (c == '-' || c == '.')));
}

}  // namespace

bool isPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name.front() == '.' || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isNameCharacter(c, true); });
}

bool isApplicationName(const std::string& name)
{
    if (name.empty() || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isNameCharacter(c, false); });
}

bool scriptPathOf(std::string name, std::string& path)
{
    // Added before the checks, so the suffix counts towards the 255 characters.
    if (name.find(".xml") == std::string::npos) name += ".xml";
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) {
        if (!isPlainName(name)) return false;
        path = name;
        return true;
    }
    const std::string prefix = name.substr(0, colon);
    // "service:clean" becomes "servicescripts.zip|clean.xml". A second colon would stay in the
    // member and be refused by isPlainName.
    const std::string member = name.substr(colon + 1);
    const bool known = std::find(kArchivePrefixes.begin(), kArchivePrefixes.end(), prefix) != kArchivePrefixes.end();
    if (!known || !isPlainName(member)) return false;
    path = prefix + "scripts.zip|" + member;
    return true;
}

}  // namespace BCP
