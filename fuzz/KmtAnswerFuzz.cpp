// libFuzzer target of the sensor foot's answer decoding: any bytes give texts of the fixed
// length or "Invalid", a combined mode of the known set, fill answers within 16 bits, and
// motion sums that count exactly the records that begin with 's'.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/KmtAnswers.h"

namespace {

void check(bool holds)
{
    if (!holds) std::abort();
}

void checkText(const std::uint8_t* answer, std::int32_t length)
{
    const std::string text = ASL::kmt::readText(answer, length);
    if (text == ASL::kmt::kInvalid) return;
    check(text.size() == static_cast<std::size_t>(length - 1));
    check(ASL::CKmtCommand::isAlphanumeric(text.c_str(), length - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    char mode = 'u';
    bool sawKnown = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char before = mode;
        mode = ASL::kmt::combineMode(mode, data[i]);
        check(mode == 'u' || mode == 0 || ASL::kmt::isKnownMode(static_cast<std::uint8_t>(mode)));
        check(ASL::kmt::isKnownMode(data[i]) || mode == before);
        sawKnown = sawKnown || ASL::kmt::isKnownMode(data[i]);
    }
    check(sawKnown == (mode != 'u'));

    for (const std::int32_t length : {5, 9, 11}) {
        for (std::size_t at = 0; at + static_cast<std::size_t>(length) <= size; at += static_cast<std::size_t>(length)) {
            checkText(data + at, length);
        }
    }
    for (std::size_t at = 0; at + 5 <= size; at += 5) {
        const ASL::kmt::CFillAnswer fill = ASL::kmt::readFillAnswer(data + at);
        check(fill.count >= 0 && fill.count <= 0xFF);
        check(fill.start >= 0 && fill.start <= 0xFFFF && fill.end >= 0 && fill.end <= 0xFFFF);
        static_cast<void>(ASL::kmt::readFloat(data + at + 1));
        static_cast<void>(ASL::kmt::readInt16(data + at + 1));
    }

    ASL::kmt::CMotionSum sum;
    std::uint8_t records = 0;
    bool any = false;
    for (std::size_t at = 0; at + 3 <= size; at += 3) {
        const bool taken = sum.add(data + at);
        check(taken == (data[at] == 's'));
        if (taken) ++records;
        any = any || taken;
    }
    check(sum.count == records);
    check(sum.hasRecord() == any);
    return 0;
}
