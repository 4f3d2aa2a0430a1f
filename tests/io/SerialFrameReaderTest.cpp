// The serial number readers of the UART commands against hostile lines: nothing they collect
// grows past its bound, whatever comes, and a valid line after the garbage still reads.
#include "io/IOPI/CNumericFrameReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using IOPI::CNumericFrameReader;
using IOPI::CThreadTensionFrame;

namespace {

// The text is a std::string and not a C string because several inputs hold zero bytes, which would
// end a C string early. The label goes to SCOPED_TRACE, so a failed expectation names its input.
struct Hostile {
    const char* what;
    std::string bytes;
};

std::vector<Hostile> hostileLines()
{
    // One generator with a fixed seed feeds both random inputs. The output of std::mt19937 is laid
    // down by the standard, so a failure comes back with the same bytes in the next run. Putting
    // another draw before or between the loops changes the inputs after it.
    std::string random(1 << 20, '\0');
    std::mt19937 generator(4711);
    for (char& c : random) c = static_cast<char>(generator() & 0xFF);
    std::string acceptedOnly(1 << 18, '\0');
    // The length 18 is given because the constructor would otherwise stop at the zero byte and
    // leave it out of the set. The line feed is not in the set, so this input never ends a line
    // with one.
    const std::string accepted = std::string("0123456789.;+- g\r\0", 18);
    for (char& c : acceptedOnly) c = accepted[generator() % accepted.size()];
    return {
        {"nothing", ""},
        {"a megabyte of random bytes", random},
        {"random bytes of the accepted set", acceptedOnly},
        {"digits without end", std::string(200000, '7')},
        {"zero bytes without end", std::string(200000, '\0')},
        {"line feeds only", std::string(10000, '\n')},
        {"a number of a thousand digits", std::string(1000, '9') + std::string(1, '\0')},
        {"twenty thousand numbers", [] {
             // Gives "0", "1" up to "6" over and over, each ended by a zero byte. The byte is
             // appended as a string of length one, since appending the literal "\0" would add
             // nothing.
             std::string s;
             for (int i = 0; i < 20000; ++i) s += std::to_string(i % 7) + std::string(1, '\0');
             return s;
         }()},
        {"signs and points", std::string(5000, '+') + std::string(5000, '.') + std::string(5000, ';')},
        {"almost readings", "+99999.9 g\r\r\n-0000.00 g\r\n+12345.6 G\r\n+1234a.6 g\r\n"},
    };
}

}  // namespace

// Both readers get the same bytes one at a time, and new readers are made for each input, so no
// input inherits the state of the one before.
TEST(SerialFrameReaderTest, HostileLinesStayWithinTheBoundsAndAReadingAfterThemStillReads)
{
    for (const Hostile& h : hostileLines()) {
        SCOPED_TRACE(h.what);
        CNumericFrameReader reading;
        CThreadTensionFrame frame;
        std::size_t longestLine = 0;
        std::size_t longestNumber = 0;
        std::size_t mostSamples = 0;
        for (char c : h.bytes) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (reading.take(byte) == CNumericFrameReader::EResult::Value) {
                EXPECT_TRUE(std::isfinite(reading.getValue()));
            }
            // The maxima are taken after each byte, not at the end, so a buffer that outgrows its
            // bound and is emptied again later still fails the test.
            longestLine = std::max(longestLine, reading.getLineLength());
            // A complete frame is cleared at once so that collecting goes on with the rest of the
            // input.
            if (frame.take(byte) == CThreadTensionFrame::EResult::Complete) frame.clear();
            longestNumber = std::max(longestNumber, frame.getNumberLength());
            mostSamples = std::max(mostSamples, frame.getSamples().size());
        }
        EXPECT_LE(longestLine, CNumericFrameReader::kFrameLength);
        EXPECT_LE(longestNumber, CThreadTensionFrame::kMaxNumberLength);
        EXPECT_LE(mostSamples, CThreadTensionFrame::kMaxSamples);

        // Two line feeds end whatever was collected and a dropped line; then a reading reads
        // (unless the garbage had brought ten bad bytes since the last valid one: a fresh count).
        CNumericFrameReader::EResult last = CNumericFrameReader::EResult::More;
        // When the loop breaks, the last result is TooManyInvalid and the value is not compared.
        // Otherwise it is the result of the final line feed.
        for (char c : std::string("\n\n+00012.5 g\r\n")) {
            last = reading.take(static_cast<std::uint8_t>(c));
            if (last == CNumericFrameReader::EResult::TooManyInvalid) break;
        }
        if (last == CNumericFrameReader::EResult::Value) {
            EXPECT_EQ(reading.getValue(), 12.5f);
        }
        frame.clear();
        // The length 6 keeps the zero byte between the number and the line feed. The clear before
        // it drops what the garbage left, so exactly one sample is expected. 12.5 has an exact
        // binary form and can be compared for equality.
        for (char c : std::string("12.5\0\n", 6)) frame.take(static_cast<std::uint8_t>(c));
        EXPECT_EQ(frame.getSamples(), std::deque<double>{12.5});
    }
}

// Each case lists the results other than More in their order, so a result too many, too few or out
// of place fails. For example, the line with "k" must give Invalid for the bad byte, one
// FramingError for the spoiled line and then Value for the line after it.
TEST(SerialFrameReaderTest, ReadingsAndFramingErrorsByteByByte)
{
    const struct {
        const char* line;
        std::vector<CNumericFrameReader::EResult> results;  // the non-More results in order
        float value;
    } cases[] = {
        {"+00012.5 g\r\n", {CNumericFrameReader::EResult::Value}, 12.5f},
        {"-01000.0 g\r\n", {CNumericFrameReader::EResult::Value}, -1000.0f},
        {"00012.5 g\r\n\n+00001.0 g\r\n", {CNumericFrameReader::EResult::FramingError, CNumericFrameReader::EResult::Value}, 1.0f},
        {"+00012.5 k\r\n\n+00002.0 g\r\n",
         {CNumericFrameReader::EResult::Invalid, CNumericFrameReader::EResult::FramingError, CNumericFrameReader::EResult::Value},
         2.0f},
        {"x+00003.0 g\r\n", {CNumericFrameReader::EResult::Invalid, CNumericFrameReader::EResult::Value}, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CNumericFrameReader reading;
        std::vector<CNumericFrameReader::EResult> results;
        for (const char* p = c.line; *p != '\0'; ++p) {
            const CNumericFrameReader::EResult r = reading.take(static_cast<std::uint8_t>(*p));
            if (r != CNumericFrameReader::EResult::More) results.push_back(r);
        }
        EXPECT_EQ(results, c.results);
        // The value is read after the whole text, so it belongs to the last valid reading.
        EXPECT_EQ(reading.getValue(), c.value);
    }
    // The count of bad bytes goes on across runs; only a valid reading starts it again.
    CNumericFrameReader reading;
    // Nine bad bytes stay below the limit. The tenth comes after the restart and still reports
    // TooManyInvalid, which shows that restart leaves the count alone.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(reading.take('x'), CNumericFrameReader::EResult::Invalid);
    reading.restart();
    EXPECT_EQ(reading.take('x'), CNumericFrameReader::EResult::TooManyInvalid);
    // Nine more bad bytes and then a valid reading. Had the reading not reset the count, the next
    // bad byte would be at least the tenth and could not be a plain Invalid.
    for (int i = 0; i < 9; ++i) reading.take('x');
    for (char c : std::string("+00001.0 g\r\n")) reading.take(static_cast<std::uint8_t>(c));
    EXPECT_EQ(reading.take('x'), CNumericFrameReader::EResult::Invalid);
}
