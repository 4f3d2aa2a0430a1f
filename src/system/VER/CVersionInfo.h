// The version record of the software: program name, a three-part version number and the
// revision of the sources, with a short text for titles and catalogues and a long text
// with the build date and time for start banners.
#pragma once

#include <cstdint>
#include <string>

namespace VER {

class CVersionInfo {
public:
    // The date and time this build carries in its long text.
    static constexpr const char* buildDate = "Mar 11 2015";
    static constexpr const char* buildTime = "15:42:16";

    // Each part must be below 100.
    CVersionInfo(std::string name, std::uint16_t major, std::uint16_t minor, std::uint16_t patch,
                 std::int32_t revision);

    // "<name>_V<major>.<minor>.<patch>" with two-digit parts; at most 80 characters.
    std::string getText() const;
    // The short text, " Rev: <revision> ", build date, " " and build time; at most 160.
    std::string getLongText() const;

    std::uint16_t getMajor() const { return m_major; }
    std::uint16_t getMinor() const { return m_minor; }
    std::uint16_t getPatch() const { return m_patch; }
    std::string getName() const { return m_name; }
    std::int32_t getRevision() const { return m_revision; }

    // Each compares the name and the parts up to the one it names.
    bool isSameMajor(const CVersionInfo& other) const;
    bool isSameMinor(const CVersionInfo& other) const;
    bool isSameVersion(const CVersionInfo& other) const;
    bool isSameRevision(const CVersionInfo& other) const;

private:
    std::uint16_t m_patch;
    std::uint16_t m_minor;
    std::uint16_t m_major;
    std::string m_name;
    std::int32_t m_revision;
};

// The version of this system; every owner of a version record builds it from here.
CVersionInfo makeSystemVersion();

}  // namespace VER
