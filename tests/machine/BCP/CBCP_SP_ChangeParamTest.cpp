// The SP write of a parameter on the wire: the change requests it makes by the parameter's type,
// the answers at once, the reply after the announcement or the time-out, and the duplicate.
#include <gtest/gtest.h>

#include "BcpTesting.h"
#include "machine/BCP/CBCP_SP_ChangeParam.h"

using namespace bcp_testing;

namespace {

// A write travels from the wire to a change request, which the parameter service records and,
// unless silent, carries out and announces; that announcement brings the reply. The service
// handles only the ids given to it in SetUp, so a write to another id finds nobody to change it.
class CBCP_SP_ChangeParamTest : public BcpTest {
protected:
    void SetUp() override
    {
        BcpTest::SetUp();
        // SEW_MAX_SPEED (long), the presser foot (bool), the thread tension (float), the
        // language (string) and a byte array.
        service = &makeOn<ParameterService>(tst, std::vector<std::int32_t>{1, 54, 300, 138, 44});
        start();
        advance(1000);
    }
    std::vector<Bytes> write(std::int32_t session, std::int32_t id, const Bytes& value)
    {
        const std::size_t mark = uart.mark();
        // Command 1 writes. The value follows the id directly as text, with no length or
        // separator.
        send(spRequest(session, 1, idBytes(id) + value));
        return uart.wire(mark);
    }
    std::size_t listSize()
    {
        std::size_t size = 0;
        // The lambda fills a local by reference, so this relies on onBcp having run it before
        // returning.
        onBcp([&] { size = BCP::CBCP_SP_ChangeParam::getListSize(); });
        return size;
    }

    // Not owned here; set in SetUp from the object that makeOn returns.
    ParameterService* service = nullptr;
};

}  // namespace

TEST_F(CBCP_SP_ChangeParamTest, AWriteAsksForTheChangeByTheParametersTypeOrAnswersAtOnce)
{
    // These two values make the "already set" bool and the unchanged string real: the bool is
    // answered with status 0 without a request, while the string is requested again.
    announce(54, true);
    announce(138, std::string("abc"));
    std::string floatText;
    PARI::CVariant twoAndAHalf(2.5f);
    PARI::CVariant::toString(&twoAndAHalf, floatText);
    // The order matters. Trace lines name the session, which is the position in the table, so a
    // case inserted early shifts the numbers 1, 3 and 12. The bool must also go to 0 before
    // "false" is written, since that reads as true and would otherwise count as already set.
    const struct {
        const char* what;
        std::int32_t id;
        Bytes value;
        std::uint8_t status;
        std::string request;  // "" for none
        std::string line;
    } cases[] = {
        {"a long", 1, textBytes("900"), 0, "1=900 ", "4 SP:writeParameter: SEW_MAX_SPEED changed successfully. SessionID: 1"},
        {"a long in hexadecimal, the rest ignored", 1, textBytes("0x10 rpm"), 0, "1=16 ", ""},
        {"a long that does not read", 1, textBytes("abc"), 1, "", "2 SP:writeParameter: SEW_MAX_SPEED failed SessionID: 3"},
        {"a bool already announced true", 54, textBytes("1"), 0, "", "4 SP:writeParameter: value is already set"},
        {"a bool: only a leading 0 is false", 54, textBytes("0"), 0, "54=0 ", ""},
        {"a bool: false reads true", 54, textBytes("false"), 0, "54=1 ", ""},
        {"a float", 300, textBytes("2.5"), 0, "300=" + floatText, ""},
        {"a string is asked for even when it is the same", 138, textBytes("abc") + Bytes{0x00, 0x41}, 0, "138=\"abc\"", ""},
        {"an id beyond the catalogue", 707, textBytes("1"), 1, "", "2 SP:writeParameter invalid Parameter ID: 707"},
        {"the id 0", 0, textBytes("1"), 1, "", "2 SP:writeParameter: unknown ID failed"},
        {"an empty value", 1, {}, 1, "", "2 SP:writeParameter: SEW_MAX_SPEED has empty value"},
        {"nobody changes it", 2, textBytes("5"), 1, "", "2 SP:writeParameter: EBY_MAX_SPEED failed SessionID: 12"},
        {"a type that cannot be written", 44, textBytes("5"), 1, "", ""},
    };
    std::int32_t session = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++session;
        // Requests pile up over the cases, so only those added after this count are compared.
        const std::size_t requests = service->requests().size();
        EXPECT_EQ(write(session, c.id, c.value), (std::vector<Bytes>{spReply(session, 1, c.status)}));
        const std::vector<std::string> made = service->requests();
        EXPECT_EQ(std::vector<std::string>(made.begin() + static_cast<std::ptrdiff_t>(requests), made.end()),
                  c.request.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.request});
        if (!c.line.empty()) {
            EXPECT_TRUE(hasLine("BCP", c.line)) << traceText();
        }
    }
}

TEST_F(CBCP_SP_ChangeParamTest, AWriteWithoutAnnouncementFailsAfterFiveSecondsAndADuplicateGetsNoReply)
{
    // The service still records requests but announces nothing, which leaves the write pending.
    service->silent = true;
    EXPECT_TRUE(write(1, 1, textBytes("5")).empty());
    EXPECT_TRUE(write(2, 1, textBytes("6")).empty());
    EXPECT_TRUE(hasLine("BCP", "3 SP:writeParameter: SEW_MAX_SPEED already pending"));
    // The second write made no request of its own; the value 6 is dropped.
    EXPECT_EQ(service->requests(), (std::vector<std::string>{"1=5 "}));
    const std::size_t mark = uart.mark();
    // The two steps bracket the limit: nothing at 4980 ms, the failure by 5020 ms. Since the mark
    // precedes both, the single reply also proves that session 2 stays unanswered.
    advance(4980);
    EXPECT_TRUE(uart.wire(mark).empty());
    advance(40);
    EXPECT_EQ(uart.wire(mark), (std::vector<Bytes>{spReply(1, 1, 1)}));
    EXPECT_TRUE(hasLine("BCP", "2 SP:writeParameter: failed with timeout"));
    // The answered watcher goes with the next request, which is taken.
    service->silent = false;
    // An answered watcher stays listed until another request comes. The write below removes it and
    // adds its own, so the size is 1 again and not 2.
    EXPECT_EQ(listSize(), 1u);
    EXPECT_EQ(write(3, 1, textBytes("7")), (std::vector<Bytes>{spReply(3, 1, 0)}));
    EXPECT_EQ(listSize(), 1u);
}

TEST_F(CBCP_SP_ChangeParamTest, WritesOfOtherIdsDoNotWaitForEachOther)
{
    service->silent = true;
    EXPECT_TRUE(write(1, 1, textBytes("5")).empty());
    service->silent = false;
    // No time has passed, so the write to id 1 is still pending while id 300 is answered: the
    // duplicate check goes by id, not by whether anything is pending.
    EXPECT_EQ(write(2, 300, textBytes("1")), (std::vector<Bytes>{spReply(2, 1, 0)}));
    EXPECT_FALSE(hasLine("BCP", "3 SP:writeParameter: SEW_MAX_SPEED already pending"));
}
