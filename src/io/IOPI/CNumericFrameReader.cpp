/*
 * Turns serial bytes into numbers with two small state machines that are fed through take and
 * answer each byte with a result code. The first collects a fixed-length line and judges it only
 * at the line feed; the second converts number text at each zero byte and gathers the samples.
 * Both share a conversion that does not depend on the locale.
 */
#include "io/IOPI/CNumericFrameReader.h"

#include <charconv>

namespace IOPI {

namespace {

bool isDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The number at the start of the text (C locale), 0 when there is none.
float leadingNumber(const char* begin, const char* end)
{
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() ? static_cast<float>(value) : 0.0f;
}

}  // namespace

// Reading

bool CNumericFrameReader::isAccepted(std::uint8_t c)
{
    return isDigit(c) || c == '.' || c == ';' || c == 0 || c == '+' || c == '-' || c == ' ' || c == 'g' || c == '\r' ||
           c == '\n';
}

bool CNumericFrameReader::isValidFrame() const
{
    // The length check comes first because the lambda indexes the frame directly; a shorter line
    // would be read past its end.
    if (m_overlong || m_frame.size() != kFrameLength) return false;
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(m_frame[i]); };
    if (at(0) != '+' && at(0) != '-') return false;
    for (std::size_t i = 1; i <= 5; ++i) {
        if (!isDigit(at(i))) return false;
    }
    return at(6) == '.' && isDigit(at(7)) && at(8) == ' ' && at(9) == 'g' && at(10) == '\r' && at(11) == '\n';
}

CNumericFrameReader::EResult CNumericFrameReader::take(std::uint8_t c)
{
    if (m_resynchronising) {
        if (c == '\n') m_resynchronising = false;
        return EResult::More;
    }
    // An invalid byte is counted but not stored, so a reading with a stray byte inside it can
    // still turn out valid.
    if (!isAccepted(c)) {
        if (++m_invalidCount > 9) {
            m_invalidCount = 0;
            return EResult::TooManyInvalid;
        }
        return EResult::Invalid;
    }
    if (m_frame.size() < kFrameLength) {
        m_frame += static_cast<char>(c);
    } else {
        m_overlong = true;
    }
    if (c != '\n') return EResult::More;
    if (!isValidFrame()) {
        restart();
        m_resynchronising = true;
        return EResult::FramingError;
    }
    m_invalidCount = 0;
    // "+00012.5": the sign, then the digits.
    const float magnitude = leadingNumber(m_frame.data() + 1, m_frame.data() + 8);
    // from_chars accepts no leading plus, so the conversion starts after the sign and the sign is
    // applied here: "-00012.5 g" gives -12.5.
    m_value = m_frame[0] == '-' ? -magnitude : magnitude;
    restart();
    return EResult::Value;
}

void CNumericFrameReader::restart()
{
    m_frame.clear();
    m_overlong = false;
}

// Thread-tension frame

CThreadTensionFrame::EResult CThreadTensionFrame::take(std::uint8_t c)
{
    if (isDigit(c) || c == '.' || c == ';' || c == 0) {
        if (c == 0) return completeNumber();
        if (m_number.size() < kMaxNumberLength) {
            m_number += static_cast<char>(c);
            return EResult::More;
        }
        if (m_numberTooLong) return EResult::More;
        m_numberTooLong = true;
        return EResult::NumberTooLong;
    }
    if (c == '\r') return EResult::Ignored;
    if (c == '\n') return EResult::Complete;
    return EResult::Invalid;
}

CThreadTensionFrame::EResult CThreadTensionFrame::completeNumber()
{
    // Conversion stops at the first character that does not fit, so "12;5" gives 12, and a zero
    // byte with no text before it gives 0.
    m_lastNumber = leadingNumber(m_number.data(), m_number.data() + m_number.size());
    m_number.clear();
    m_numberTooLong = false;
    if (m_samples.size() >= kMaxSamples) {
        if (m_tooManyReported) return EResult::More;
        m_tooManyReported = true;
        return EResult::TooManySamples;
    }
    double sample = m_lastNumber;
    // The comparison is with the stored value, so three numbers of 5 are kept as 5, 5.00001 and 5.
    // m_lastNumber stays unraised.
    if (!m_samples.empty() && sample == m_samples.back()) sample += 0.00001;
    m_samples.push_back(sample);
    return EResult::Sample;
}

void CThreadTensionFrame::clear()
{
    m_number.clear();
    m_numberTooLong = false;
    m_tooManyReported = false;
    m_samples.clear();
}

}  // namespace IOPI
