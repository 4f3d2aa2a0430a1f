/*
 * Formats and compares version records. The constructor checks that each part is below 100, which
 * keeps the "%02u" fields at two digits and the text lengths predictable. The comparisons build on
 * each other from name and major down to the revision, so a difference in an earlier part makes
 * all the later ones false.
 */
#include "system/VER/CVersionInfo.h"

#include <cstdio>
#include <utility>

#include "framework/TCSI/Assertion.h"

namespace VER {

namespace {

constexpr int shortTextLimit = 80;
constexpr int longTextLimit = 160;

}  // namespace

CVersionInfo::CVersionInfo(std::string name, std::uint16_t major, std::uint16_t minor,
                           std::uint16_t patch, std::int32_t revision)
    : m_patch(patch), m_minor(minor), m_major(major), m_name(std::move(name)), m_revision(revision)
{
    QEL_ASSERT(m_major < 100);
    QEL_ASSERT(m_minor < 100);
    QEL_ASSERT(m_patch < 100);
}

std::string CVersionInfo::getText() const
{
    char text[shortTextLimit + 1];
    const int length = std::snprintf(text, sizeof text, "%s_V%02u.%02u.%02u", m_name.c_str(),
                                     unsigned(m_major), unsigned(m_minor), unsigned(m_patch));
    // snprintf returns the length the full text would need, even when it cut the text, so this is
    // checked before the length is used to read the buffer. Version 34.51.41 adds 10 characters
    // ("_V34.51.41"), which leaves 70 for the name.
    QEL_ASSERT(length >= 0 && length <= shortTextLimit);
    return std::string(text, length);
}

std::string CVersionInfo::getLongText() const
{
    char text[longTextLimit + 1];
    const int length = std::snprintf(text, sizeof text, "%s_V%02u.%02u.%02u Rev: %d %s %s",
                                     m_name.c_str(), unsigned(m_major), unsigned(m_minor),
                                     unsigned(m_patch), int(m_revision), buildDate, buildTime);
    QEL_ASSERT(length >= 0 && length <= longTextLimit);
    return std::string(text, length);
}

bool CVersionInfo::isSameMajor(const CVersionInfo& other) const
{
    return m_name == other.m_name && m_major == other.m_major;
}

bool CVersionInfo::isSameMinor(const CVersionInfo& other) const
{
    return isSameMajor(other) && m_minor == other.m_minor;
}

// 34.51.41 and 34.51.42 have the same minor but are not the same version.
bool CVersionInfo::isSameVersion(const CVersionInfo& other) const
{
    return isSameMinor(other) && m_patch == other.m_patch;
}

bool CVersionInfo::isSameRevision(const CVersionInfo& other) const
{
    return isSameVersion(other) && m_revision == other.m_revision;
}

CVersionInfo makeSystemVersion() { return CVersionInfo("SimulatorHalvornZorva", 34, 51, 41, 16517); }

}  // namespace VER
