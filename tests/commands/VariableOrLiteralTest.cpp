// Attribute texts that name a session variable or hold a number.
#include "CommandTesting.h"

#include "commands/CMDI/VariableOrLiteral.h"

using namespace command_testing;

class VariableOrLiteralTest : public CommandTest {};

// The first read runs before any variable context exists, the table runs with "speed" set to
// 350.75, and the last read has no session at all.
TEST_F(VariableOrLiteralTest, AVariableWinsAndALiteralIsReadAtTheStartOfTheText)
{
    // The expected value is compared just for rows that are read. A literal read as float is
    // rounded to float precision and then widened, so "350.7" gives 350.70001220703125, while
    // "1e50" is beyond the float range and fails. As an integer "12.9" stops at the point and
    // gives 12, and "99999999999" does not fit 32 bits. A variable keeps its fraction even through
    // the integer reading.
    const struct {
        const char* text;
        bool asFloat;
        bool read;
        double value;
    } cases[] = {
        {"speed", true, true, 350.75},
        {"350.7", true, true, 350.70001220703125},
        {"1.1", true, true, 1.100000023841858},
        {"  +12.5rpm", true, true, 12.5},
        {"-4", true, true, -4.0},
        {"abc", true, false, 0.0},
        {"", true, false, 0.0},
        {"1e50", true, false, 0.0},
        {"speed", false, true, 350.75},
        {"120", false, true, 120.0},
        {"12.9", false, true, 12.0},
        {" -7x", false, true, -7.0},
        {"x7", false, false, 0.0},
        {"99999999999", false, false, 0.0},
    };
    onScriptThread([&] {
        CMDI::CCmdSession session(thread, nullptr);
        double value = 0.0;
        EXPECT_TRUE(CMDI::readVariableOrFloat(&session, "2", value));
        // Reading a literal must not create the context as a side effect; the call with true on
        // the next line creates it.
        EXPECT_EQ(session.getVariableContext(false), nullptr);
        session.getVariableContext(true)->setVariable("speed", 350.75);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            value = 0.0;
            const bool read = c.asFloat ? CMDI::readVariableOrFloat(&session, c.text, value)
                                        : CMDI::readVariableOrInteger(&session, c.text, value);
            EXPECT_EQ(read, c.read);
            if (c.read) {
                EXPECT_EQ(value, c.value);
            }
        }
        // A literal needs no session, so a null one is accepted here.
        EXPECT_TRUE(CMDI::readVariableOrInteger(nullptr, "3", value));
        EXPECT_EQ(value, 3.0);
    });
}
