/*
 * Reads texts and resolutions from up to two sensors and stores them per sensor in the version
 * record, when there is one. Each parser walks the reader's sensor buffers, since these queries
 * are per-sensor exchanges, and one sensor with the expected letter is enough to go on. Texts are
 * stored from a single answer, whereas a resolution is asked for repeatedly and delivered once
 * enough answers have repeated the one before. The repetition state lives in the query object
 * between retries, and reset clears it.
 */
#include "machine/ASL/KmtQueries.h"

#include <algorithm>

#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/KmtAnswers.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

// --- texts ------------------------------------------------------------------------------------

CKmtTextQuery::CKmtTextQuery(CKMTReader* reader, CKMTWriter* writer, const char* label, char letter,
                             std::int32_t answerLength, std::int32_t timeoutMs, Setter setter)
    : CKmtRequestCommand(reader, writer, letter, {answerLength, timeoutMs, false, true}),
      m_label(label),
      m_expected(static_cast<std::uint8_t>(letter)),
      m_answerLength(answerLength),
      m_setter(setter)
{
}

std::string CKmtTextQuery::textOf(const std::uint8_t* record) const
{
    // The length includes the letter: 9 bytes give a text of 8 characters, 11 bytes one of 10.
    return kmt::readText(record, m_answerLength);
}

void CKmtTextQuery::parseAnswer()
{
    bool found = false;
    std::int32_t first = 0;
    for (std::int32_t i = 0; i < std::min(m_reader->getSensorCount(), 2); ++i) {
        const std::uint8_t* record = m_reader->getSensorBuffer(i);
        if (record == nullptr) continue;
        // Overwritten on each pass, so a wrong answer is reported with the letter of the last
        // sensor that had a buffer, or 0 when none had.
        first = record[0];
        const bool good = record[0] == m_expected;
        found = found || good;
        // A sensor with the wrong letter is stored as "Invalid" even if the other one makes the
        // command succeed; a sensor without a buffer keeps its stored value.
        if (m_versions != nullptr) (m_versions->*m_setter)(i, good ? textOf(record) : kmt::kInvalid);
    }
    if (found) {
        reportDone();
    } else {
        onWrongAnswer(m_label, first);
    }
}

CGetChassisNumber::CGetChassisNumber(CKMTReader* reader, CKMTWriter* writer)
    : CKmtTextQuery(reader, writer, "CGetChassisNumber", 'C', 9, 100, &CKmtVersions::setChassisNumber)
{
}

CGetProductionDate::CGetProductionDate(CKMTReader* reader, CKMTWriter* writer)
    : CKmtTextQuery(reader, writer, "CGetProductionDate", 'D', 9, 100, &CKmtVersions::setProductionDate)
{
}

CGetSerialNumber::CGetSerialNumber(CKMTReader* reader, CKMTWriter* writer)
    : CKmtTextQuery(reader, writer, "CGetSerialNumber", 'N', 11, 2000, &CKmtVersions::setSerialNumber)
{
}

std::uint8_t CGetVersion::s_letter = 0;

// The letter 0 and the null setter serve only as fillers: request and parseAnswer are both
// overridden and use neither.
CGetVersion::CGetVersion(CKMTReader* reader, CKMTWriter* writer)
    : CKmtTextQuery(reader, writer, "CGetVersion", 0, 5, 100, nullptr)
{
}

const std::uint8_t* CGetVersion::request(std::int32_t& length)
{
    length = 1;
    return &s_letter;
}

void CGetVersion::parseAnswer()
{
    bool found = false;
    std::int32_t first = 0;
    for (std::int32_t i = 0; i < std::min(m_reader->getSensorCount(), 2); ++i) {
        const std::uint8_t* record = m_reader->getSensorBuffer(i);
        if (record == nullptr) continue;
        first = record[0];
        // The letter in the answer, not the one requested, selects the field to store. Unlike in
        // the base parser, a sensor with another letter keeps its stored value.
        if (record[0] != 'B' && record[0] != 'E' && record[0] != 'H') continue;
        found = true;
        if (m_versions == nullptr) continue;
        const std::string text = textOf(record);
        if (record[0] == 'B') m_versions->setBootloaderVersion(i, text);
        if (record[0] == 'E') m_versions->setApplicationVersion(i, text);
        if (record[0] == 'H') m_versions->setHardwareRevision(i, text);
    }
    if (found) {
        reportDone();
    } else {
        onWrongAnswer("CGetVersion", first);
    }
}

// --- resolutions ------------------------------------------------------------------------------

CKmtResolutionQuery::CKmtResolutionQuery(CKMTReader* reader, CKMTWriter* writer, const char* label, char letter,
                                         const char* traceText, Setter setter)
    : CKmtRequestCommand(reader, writer, letter, {5, 5000, false, true}),
      m_label(label),
      m_expected(static_cast<std::uint8_t>(letter)),
      m_traceText(traceText),
      m_setter(setter)
{
}

void CKmtResolutionQuery::reset()
{
    m_matches = 0;
    m_mismatches = 0;
    m_last = {};
}

void CKmtResolutionQuery::parseAnswer()
{
    // With m_retryMax at 2, three equal nonzero answers after a reset run as follows: the first
    // differs from the cleared bytes and counts as a mismatch, the second is match 1 and retries,
    // the third is match 2 and delivers. Mismatches in between do not take matches back.
    bool match = false;
    for (std::int32_t i = 0; i < std::min(m_reader->getSensorCount(), 2); ++i) {
        const std::uint8_t* record = m_reader->getSensorBuffer(i);
        if (record == nullptr || record[0] != m_expected) continue;
        std::array<std::uint8_t, 4>& last = m_last[static_cast<std::size_t>(i)];
        // The comparison must come before the copy, which overwrites the previous answer. A match
        // from either sensor counts for the whole round.
        match = match || std::equal(last.begin(), last.end(), record + 1);
        std::copy(record + 1, record + 5, last.begin());
    }
    if (match) {
        ++m_matches;
        if (m_matches < m_retryMax) {
            retry();
            return;
        }
        deliver();
        return;
    }
    ++m_mismatches;
    if (m_mismatches == m_retryMax + 1) {
        // Clearing before onWrongAnswer lets a further attempt start with fresh counts and no
        // remembered bytes.
        reset();
        onWrongAnswer(m_label, 0);
        return;
    }
    retry();
}

void CKmtResolutionQuery::deliver()
{
    float values[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        // Both sensors are stored, answered or not: bytes still cleared by reset decode to 0.0,
        // while 0x3F, 0x80, 0, 0 decodes to 1.0.
        values[i] = kmt::readFloat(m_last[i].data());
        if (m_versions != nullptr) (m_versions->*m_setter)(static_cast<std::int32_t>(i), values[i]);
    }
    if (m_client != nullptr) m_client->resolutionIs(values[1]);
    finish();
    trace(TCSI::Level::Info, m_traceText, values[1]);
}

CGetResolutionX::CGetResolutionX(CKMTReader* reader, CKMTWriter* writer)
    : CKmtResolutionQuery(reader, writer, "CGetResolutionX", 'K', "KMT-ResolutionX =", &CKmtVersions::setResolutionX)
{
}

CGetResolutionY::CGetResolutionY(CKMTReader* reader, CKMTWriter* writer)
    : CKmtResolutionQuery(reader, writer, "CGetResolutionY", 'Y', "KMT-ResolutionY =", &CKmtVersions::setResolutionY)
{
}

}  // namespace ASL
