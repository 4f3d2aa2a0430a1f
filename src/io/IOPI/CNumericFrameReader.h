// The two serial number formats the UART commands read, one byte at a time; both keep what they
// collect bounded whatever the line brings.
//
// CNumericFrameReader: the 12-byte reading "+ddddd.d g\r\n" (sign, five digits, point, a digit,
// blank, 'g', CR, LF). Bytes outside '0'-'9', '.', ';', 0, '+', '-', blank, 'g', CR and LF are
// invalid and counted; the tenth aborts (the count starts again). A line that is not a valid
// reading is a framing error, and the line after it is dropped as well. A valid reading resets
// the count. The count and the dropping survive the end of a run (restart keeps them).
//
// CThreadTensionFrame: numbers of digits, '.' and ';', each ended by a zero byte, until a line
// feed ends the frame; CR is ignored, other bytes are invalid. A number equal to the one before
// is stored raised by 0.00001. At most kMaxSamples numbers of at most kMaxNumberLength
// characters are kept; what goes beyond is dropped and reported once per number or frame.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace IOPI {

class CNumericFrameReader {
public:
    static constexpr std::size_t kFrameLength = 12;

    enum class EResult { More, Invalid, TooManyInvalid, FramingError, Value };

    EResult take(std::uint8_t c);
    // The number of the last valid reading.
    float getValue() const { return m_value; }
    // Forgets the line collected so far (a new run).
    void restart();
    // The bytes of the line collected so far (at most kFrameLength).
    std::size_t getLineLength() const { return m_frame.size(); }

private:
    static bool isAccepted(std::uint8_t c);
    bool isValidFrame() const;

    std::string m_frame;
    bool m_overlong = false;
    std::int32_t m_invalidCount = 0;
    bool m_resynchronising = false;
    float m_value = 0.0f;
};

class CThreadTensionFrame {
public:
    static constexpr std::size_t kMaxSamples = 10000;
    static constexpr std::size_t kMaxNumberLength = 32;

    enum class EResult { More, Ignored, Invalid, Sample, NumberTooLong, TooManySamples, Complete };

    EResult take(std::uint8_t c);
    // The number just completed (after Sample).
    float getLastNumber() const { return m_lastNumber; }
    const std::deque<double>& getSamples() const { return m_samples; }
    // The characters of the number collected so far (at most kMaxNumberLength).
    std::size_t getNumberLength() const { return m_number.size(); }
    // Forgets the samples and the number text (a new run).
    void clear();

private:
    EResult completeNumber();

    std::string m_number;
    bool m_numberTooLong = false;
    bool m_tooManyReported = false;
    float m_lastNumber = 0.0f;
    std::deque<double> m_samples;
};

}  // namespace IOPI
