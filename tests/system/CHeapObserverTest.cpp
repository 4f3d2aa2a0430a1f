/*
 * Checks the heap usage text and the record an observer contributes to the observables. The second
 * test reads the fields back in the order they were written: channel hash, name, type tag, text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "framework/TCSI/CObservablesAdmin.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "support/ScopedOSService.h"
#include "system/EXM/CHeapObserver.h"

using EXM::CHeapObserver;

namespace {

TEST(CHeapObserverTest, UsageTexts)
{
    struct Case {
        std::uint32_t total;
        std::uint32_t used;
        const char* text;
    };
    // Bytes are shown in units of 1024 and the percentage is cut, not rounded: 24,576,000 of
    // 50,176,000 gives 24000 of 49000, which is 48.98 and prints as 48.
    const Case cases[] = {
        {50'176'000, 24'576'000, "24000 / 49000 (48 %)"},
        {50'176'000, 0, "0 / 49000 (0 %)"},
        {50'176'000, 50'176'000, "49000 / 49000 (100 %)"},
        {0, 1000, "Error Heapsize = 0"},
        {50, 10, "0 / 0 (0 %)"},  // too small for a percentage
    };
    for (const Case& c : cases) EXPECT_EQ(CHeapObserver::formatUsage(c.total, c.used), c.text) << c.text;
}

TEST(CHeapObserverTest, WritesItsChannelTheNameAStringTagAndTheTextOfTheOSService)
{
    ScopedOSService service;
    std::string bytes;
    {
        // Construction alone makes the observer known to the admin, so it must still live when
        // writeObservables runs.
        CHeapObserver observer(77);
        SERI::CBinaryBufferWriter writer(bytes);
        TCSI::CObservablesAdmin::instance().writeObservables(writer);
        writer.flush();
    }
    TCSI::CObservablesAdmin::destroy();
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    std::uint32_t hash = 0;
    std::string name;
    char tag = 0;
    std::string text;
    reader.readULong(hash).readString(name).readChar(tag).readString(text);
    EXPECT_EQ(hash, 77u);
    EXPECT_EQ(name, "HeapUsageKB");
    EXPECT_EQ(tag, 4);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+ / 49000 \(\d+ %\))"))) << text;
}

}  // namespace
