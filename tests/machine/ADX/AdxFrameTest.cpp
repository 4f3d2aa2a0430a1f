// The pieces of the data exchange that need no running system: finding a frame in a message,
// the request reader's raw and text reads, the length counter, the command factory's reading
// of requests, the status reply, the path and design-type helpers, the value conversion of a
// parameter change and the notifications' contents.
#include "machine/ADX/AdxTesting.h"

#include "machine/ADX/CADXInputStream.h"
#include "machine/ADX/CADXMsgBusClient.h"
#include "machine/ADX/CADXOutputStreamCounter.h"
#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/CCmdBase.h"
#include "machine/ADX/CCommandFactory.h"
#include "machine/ADX/MachineStateCommands.h"
#include "machine/ADX/Notifications.h"
#include "machine/ADX/TraceHelpers.h"
#include "parameters/PARI/CRwParamSet.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CUtilities.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"

using namespace adx_testing;

namespace {

// Fixture for the tests that need no running system. Trace output is part of what they check: many
// faults show up only as a trace line and an unchanged value, so the collector has to be attached
// before the first read and detached before the fixture dies.
class AdxFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The trace controller is global and keeps the address of a member of this fixture.
        // TearDown has to set it back to null, or traces written after the test would go to a
        // destroyed collector.
        TCSI::setTraceController(&lines);
        ADX::traceChannel().setLevel(TCSI::Level::Info);
    }
    void TearDown() override
    {
        ADX::traceChannel().resetLevel();
        TCSI::setTraceController(nullptr);
    }
    // A reader over the whole text as the content of a frame.
    static SPDI::CReaderPtr readerOf(const std::string& content)
    {
        // Offset 0 and the full size make the frame end and the text end coincide, so a read past
        // the last character is also a read past the frame.
        return SPDI::CReaderPtr(new ADX::CADXRequestReader(content, 0, static_cast<std::uint32_t>(content.size())));
    }
    // The cast is unchecked. It holds for readers made by readerOf, which creates exactly this
    // class; a reader of another kind must not be passed here.
    static ADX::CADXRequestReader& as(const SPDI::CReaderPtr& reader) { return *static_cast<ADX::CADXRequestReader*>(reader.get()); }
    // Looks for a part of a line, among the lines collected since the last clear. A test that runs
    // several cases has to clear between them, or an earlier case's line satisfies a later one.
    bool traced(const std::string& text)
    {
        for (const std::string& line : lines.texts("ADX")) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Members are built in this order and destroyed in reverse, so the OS service is there before
    // the collector and outlives it.
    ScopedOSService os;
    testing_support::TraceLineCollector lines;
};

TEST_F(AdxFrameTest, AFrameIsFoundBehindJunkAndOnlyWhenItsLengthFitsTheMessage)
{
    // The content is 9 bytes, 4 for the number and 5 for the text. The handwritten lengths in the
    // table below are right or wrong measured against this 9.
    const std::string content = u32(5) + "hello";
    const std::string frame = std::string("\xAA\x77\x23\x55", 4) + u32(static_cast<std::uint32_t>(content.size())) + content;
    // The offset is where the content starts, behind the 4 sync bytes and the 4 length bytes: 8
    // for the plain frame, 12 with 4 bytes of junk in front. The refused messages lack the sync
    // word, end inside the length field, or announce more than follows, such as 10 where 9 bytes
    // are left. The explicit string sizes keep zero bytes from ending a literal early.
    const struct {
        std::string message;
        bool found;
        std::size_t offset;
    } cases[] = {
        {frame, true, 8},
        {"junk" + frame + "tail", true, 12},
        // A partial match restarts at the byte that broke it.
        {std::string("\xAA\xAA\x77\x23\x55", 5) + u32(9) + content, true, 9},
        {std::string("\xAA\x77\x23\xAA\x77\x23\x55", 7) + u32(9) + content, true, 11},
        {"no sync word at all", false, 0},
        {std::string("\xAA\x77\x23\x55\x09\x00", 6), false, 0},
        {std::string("\xAA\x77\x23\x55", 4) + u32(10) + content, false, 0},
        {std::string("\xAA\x77\x23\x55", 4) + u32(0x7FFFFFFF) + content, false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // Fresh variables for each case, so that an offset, size or error text left by the case
        // before cannot pass for a result of this one.
        std::size_t offset = 0;
        std::uint32_t size = 0;
        std::string error;
        EXPECT_EQ(ADX::CADXInputStream::findFrame(c.message, offset, size, error), c.found) << testing::PrintToString(c.message);
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
            EXPECT_EQ(size, content.size());
        } else {
            // A refusal has to come with a reason; the wording is left open here.
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(AdxFrameTest, RawReadsStopAtTheFrameAndMovingBackReachesOnly255Bytes)
{
    std::string content(400, 'x');
    // Each byte holds its own position modulo 256, so a byte read back tells where the reader
    // stood.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
    // The frame is the first 300 bytes of the message.
    ADX::CADXRequestReader reader(content, 0, 300);
    char buffer[512];
    EXPECT_EQ(reader.readBytes(buffer, 10), 10);
    // 10 bytes are gone, so a request for 512 gets the remaining 290 of the 300. The 100 bytes
    // behind the frame exist in the message but must not be delivered. The next read gets 0 and
    // the reader is no longer good.
    EXPECT_EQ(reader.readBytes(buffer, 512), 290);
    EXPECT_EQ(reader.readBytes(buffer, 1), 0);
    EXPECT_FALSE(reader.isGood());

    // 255 bytes back from the end at 300 is position 45, the furthest move allowed. The byte read
    // there leaves the reader at 46.
    reader.setCurrentPos(300 - 255);
    EXPECT_EQ(reader.getCurrentPos(), 45);
    EXPECT_EQ(reader.readBytes(buffer, 1), 1);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 45);
    // The history counts from the furthest byte read, however the moves went.
    reader.setCurrentPos(44);
    EXPECT_EQ(reader.getCurrentPos(), 46);
    EXPECT_TRUE(traced("setCurrentPos called on CADXInputStream with invalid offer: -2"));
    // A move forward past the end is no fault; it stops at the frame's end.
    reader.setCurrentPos(1000);
    EXPECT_EQ(reader.getCurrentPos(), 300);
    // A frame longer than its message is cut to the message.
    EXPECT_EQ(ADX::CADXRequestReader("abc", 1, 99).getMessageSize(), 2);
}

TEST_F(AdxFrameTest, TextFormsOfNumbersBoolsStringsAndByteArraysAreRead)
{
    // Values are parted by white space. Strings stand in quotes with a backslash before an inner
    // quote or backslash, and the line break inside the Base64 text has to be skipped: the symbols
    // QQ== give the one byte 0x41.
    SPDI::CReaderPtr reader = readerOf("  -12 7.5e1 256 1 \"a\\\"b\\\\c\" \"QQ\r\n==\" 65536 -1 99");
    ADX::CADXRequestReader& r = as(reader);
    std::int32_t number = 0;
    double real = 0;
    // Starts as true, so that the false read from 256 proves that the value was written.
    bool flag = true;
    std::string text;
    BTI::CByteArray bytes;
    std::int16_t shortNumber = 0;
    std::uint16_t unsignedShort = 0;
    r.readLong(number).readDouble(real).readBool(flag);
    EXPECT_EQ(number, -12);
    EXPECT_DOUBLE_EQ(real, 75.0);
    EXPECT_FALSE(flag);  // 256 keeps 0 in its low 8 bits
    r.readBool(flag).readString(text).readByteArray(bytes).readShort(shortNumber).readUShort(unsignedShort);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "a\"b\\c");
    ASSERT_EQ(bytes.getSize(), 1);
    EXPECT_EQ(bytes.getData()[0], 0x41);
    EXPECT_EQ(shortNumber, 0);  // 65536 wraps
    EXPECT_EQ(unsignedShort, 0xFFFF);
    // The frame ends inside the last token: it is not taken.
    number = 99;
    r.readLong(number);
    EXPECT_EQ(number, 99);
    EXPECT_FALSE(r.isMalformed());
}

TEST_F(AdxFrameTest, BadTextFormsMakeTheRequestMalformedAndLeaveTheValue)
{
    // 87384 symbols without padding decode to 87384 / 4 * 3 = 65538 bytes, just above the limit of
    // 65534. The count is a multiple of four, so the size is what is refused and not the form.
    const std::string big = "\"" + std::string(87384, 'A') + "\"";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"\"QQ=\"", "a Base64 text of 3 symbols"},
        {std::string("\"QQ\xC3==\""), "a byte above 127 in Base64"},
        {big, "a byte array above 65534 bytes"},
    };
    for (const auto& c : cases) {
        // Drops the lines of the case before, since the check below accepts a match in any
        // collected line.
        lines.clear();
        SPDI::CReaderPtr reader = readerOf(c.text + " 5 ");
        // The array starts with 3 bytes so that a failed read can be seen to leave it as it was.
        BTI::CByteArray bytes(3);
        as(reader).readByteArray(bytes);
        EXPECT_EQ(bytes.getSize(), 3) << c.reason;
        EXPECT_TRUE(as(reader).isMalformed()) << c.reason;
        EXPECT_FALSE(as(reader).isGood());
        EXPECT_TRUE(traced(c.reason)) << c.reason;
        // A complete number 5 follows the bad array. It must not be read: once the request is
        // malformed, later reads leave their targets alone too.
        std::int32_t after = 1;
        as(reader).readLong(after);
        EXPECT_EQ(after, 1);
    }
    // A missing closing quote leaves the array alone without a fault.
    SPDI::CReaderPtr open = readerOf("\"QQ==");
    BTI::CByteArray untouched(2);
    as(open).readByteArray(untouched);
    EXPECT_EQ(untouched.getSize(), 2);
    EXPECT_FALSE(as(open).isMalformed());
}

TEST_F(AdxFrameTest, TheCounterCountsTheTextFormsAndRawBytes)
{
    ADX::CADXOutputStreamCounter counter;
    // Nothing is stored, just counted, but the count has to agree with the written text forms to
    // the character, since lengths are sent ahead of the data.
    counter.writeLong(5).writeString("abc").writeBool(true);
    EXPECT_EQ(counter.getCount(), 9);
    counter.setCount(0);
    counter.writeRaw("12345", 5);
    counter.writeBytes("12", 2);
    counter.writeFloat(1.5f);
    // Raw writes count their bytes without quotes or separator, 5 + 2 = 7. The float adds 13, its
    // exponent form with the space behind it.
    EXPECT_EQ(counter.getCount(), 7 + static_cast<std::int32_t>(std::string("1.500000e+00 ").size()));
    // Base64 with its line ends, as the serialisation layer writes it.
    for (int size : {0, 1, 2, 3, 56, 57, 58, 114, 200, 65535}) {
        // The sizes sit around the places where the text changes shape: 0 to 3 for the padding, 56
        // to 58 around 57 bytes, which make 76 symbols, 114 for twice that, and 65535 as the most
        // a 16-bit size can hold.
        BTI::CByteArray bytes(static_cast<std::uint16_t>(size));
        for (int i = 0; i < size; ++i) bytes.getData()[i] = static_cast<unsigned char>(i * 7);
        std::string text;
        // The serialisation layer's own text gives the expected length, so the counter is tied to
        // it and both have to change together. An empty array is not encoded and has to count as
        // 0.
        if (size > 0) SERI::CUtilities::toBase64(bytes.getConstData(), size, text);
        counter.setCount(0);
        counter.writeByteArray(bytes);
        EXPECT_EQ(counter.getCount(), static_cast<std::int32_t>(text.size())) << size;
    }
}

TEST_F(AdxFrameTest, TheStatusReplyHasItsFixedLayout)
{
    // 14 bytes of name and body length, 18 for Result with the text true, and 19 for Message with
    // its 4-byte code make 51. With false the body is one byte longer, the 38 spelt out below.
    EXPECT_EQ(ADX::CCmdBase::statusReply(true, 3).size(), 51u);
    EXPECT_EQ(ADX::CCmdBase::statusReply(false, 17),
              u32(6) + "Status" + u32(38) + u32(6) + "Result" + u32(5) + "false" + u32(7) + "Message" + u32(4) +
                  std::string("\x11\x00\x00\x00", 4));
}

TEST_F(AdxFrameTest, PathsAreNormalisedAndAdjustedAsTheDevicesNameThem)
{
    // Backslashes become slashes, runs of them shrink to one and a slash at the end goes, so a
    // path made of slashes alone ends up empty.
    const std::pair<const char*, const char*> normal[] = {
        {"PC_CARD\\Designs\\\\Old///x.exp/", "PC_CARD/Designs/Old/x.exp"}, {"", ""}, {"///", ""}, {"a", "a"}};
    for (const auto& [in, out] : normal) {
        std::string path = in;
        ADX::CCmdBase::normalizePath(path);
        EXPECT_EQ(path, out) << in;
    }
    // Everything is put in capitals except a leading folder that is one of the known names. That
    // name has to match in its exact case: MyDesign is kept while mydesign becomes MYDESIGN.
    const std::pair<const char*, const char*> adjusted[] = {
        {"MyDesign/abc.exp", "MyDesign/ABC.EXP"}, {"mydesign/abc", "MYDESIGN/ABC"}, {"a/b/c", "A/B/C"},
        {"Motifs", "Motifs"},                     {"EbyAlphabets/x", "EbyAlphabets/X"}, {"folder", "FOLDER"}};
    for (const auto& [in, out] : adjusted) {
        std::string path = in;
        ADX::CCmdBase::adjustPath(path);
        EXPECT_EQ(path, out) << in;
    }
}

TEST_F(AdxFrameTest, TheDesignTypeComesFromTheEntrysPropertiesAndName)
{
    // Builds an entry from a name and pairs of property id and value. The returned holder is a
    // temporary that lives to the end of the statement, long enough for the call that takes the
    // entry by reference.
    auto entry = [](const char* name, std::initializer_list<std::pair<std::int32_t, PARI::CVariant*>> properties) {
        MMU::CRcPtr<PCC::CCatalogEntry> node(new PCC::CCatalogEntry(name));
        for (const auto& [id, value] : properties) node->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value)));
        return node;
    };
    // By name alone an entry is a design when it ends in .exp in any case; the dot counts, so a
    // plain exp is unknown.
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("abc.exp", {}).get()), "design");
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("ABC.Exp", {}).get()), "design");
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("exp", {}).get()), "unknown");
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("abc", {{46, new PARI::CVariant(false)}}).get()), "unknown");
    // Property 46 set to true outranks the .exp name; set to false, as above, it has no effect.
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("abc.exp", {{46, new PARI::CVariant(true)}}).get()), "alphabet");
    // From here on the names have no extension, so the type can come from the property alone.
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("abc", {{79, new PARI::CVariant(BTI::CByteArray(2))}}).get()), "design");
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("abc", {{168, new PARI::CVariant(std::int32_t(1))}}).get()), "stiches");
    EXPECT_EQ(ADX::CCmdBase::getDesignType(*entry("abc", {{43, new PARI::CVariant(std::int32_t(1))}}).get()), "stiches");
}

TEST_F(AdxFrameTest, AChangeTakesTheValueTheTextGivesForTheParametersType)
{
    // Puts the kind of the value in front of it, so that a long 1 and a text 1 cannot be taken for
    // each other. The result may be null, which stands for a parameter that takes no change from
    // text.
    auto text = [](std::int32_t id, const std::string& value) {
        MMU::CRcPtr<PARI::CVariant> held(ADX::CADXMsgBusClient::valueFromText(id, value));
        if (held.isNull()) return std::string("<nothing>");
        if (held->isBool()) return std::string(held->getBool() ? "bool true" : "bool false");
        if (held->isLong()) return "long " + std::to_string(held->getLong());
        if (held->isFloat()) return "float " + std::to_string(held->getFloat());
        return "text " + held->getString();
    };
    // 57 bool, 307 long, 14 float, 259 text, 349 double vector, 44 bytes.
    const struct {
        std::int32_t id;
        const char* text;
        const char* value;
    } cases[] = {
        {57, "true", "bool true"},       {57, "TRUE", "bool false"},    {57, "1", "bool false"},
        {307, "12abc", "long 12"},       {307, "  -7 ", "long -7"},     {307, "abc", "long 0"},
        {14, "2.5x", "float 2.500000"},  {14, "inf", "float 0.000000"}, {14, "1e40", "float 0.000000"},
        {259, " as is ", "text  as is "}, {349, "1 2", "<nothing>"},    {44, "x", "<nothing>"},
        {0, "1", "<nothing>"},           {-5, "1", "<nothing>"},        {100000, "1", "<nothing>"},
    };
    // Bools accept the exact word true and nothing else. Numbers are read as far as they go, 12abc
    // giving 12 and abc giving 0, and floats that are not finite become 0: 1e40 is beyond the
    // float range of about 3.4e38. Text is kept with its blanks.
    for (const auto& c : cases) EXPECT_EQ(text(c.id, c.text), c.value) << c.id << " " << c.text;
}

TEST_F(AdxFrameTest, TheNotificationsHaveTheirContents)
{
    // One string serves all the notifications. As each comparison is with the whole content,
    // writeContent has to replace what the string held and not append to it.
    std::string content;
    ADX::CMachineMode(1, 0, false, false).writeContent(content);
    EXPECT_EQ(content, ADX::makeContent("MachineMode", ADX::CBody().text("Mode", "Embroidery").text("EbyRunningAllowed", "false")));
    // A mode without a name is still sent, as Unknown.
    ADX::CMachineMode(9, 0, true, true).writeContent(content);
    EXPECT_EQ(content, ADX::makeContent("MachineModeChange", ADX::CBody().text("Mode", "Unknown").text("EbyRunningAllowed", "true")));
    ADX::CMachineState(0).writeContent(content);
    EXPECT_EQ(content, ADX::makeContent("MachineState", ADX::CBody().text("State", "Started")));
    ADX::CMachineState(3).writeContent(content);
    EXPECT_EQ(content, ADX::makeContent("MachineState", ADX::CBody().text("State", "Unknown")));

    // The parameters are added as 307, 259, 14, 57 and expected back in ascending order of id.
    PARI::CRwParamSet set;
    set.add(MMU::CRcPtr<PARI::CParameter>(
        new PARI::CParameter(307, new PARI::CVariant(std::int32_t(42)), new PARI::CVariant(std::int32_t(0)), new PARI::CVariant(std::int32_t(100)))));
    set.add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(259, new PARI::CVariant("hello"))));
    set.add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(14, new PARI::CVariant(2.5f))));
    set.add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(57, new PARI::CVariant(true))));
    ADX::CParameterData(set).writeContent(content);
    // writeContent gives the content without a frame, so the header is put in front before the
    // parser can take it.
    const Reply data = parseFrame(ADX::frameHeader(content.size()) + content);
    ASSERT_TRUE(data.wellFormed);
    EXPECT_EQ(data.name, "ParameterData");
    const std::vector<Items> entries = data.nested("Parameter");
    // Fatal on purpose, since the entries are indexed next.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (Items{{"Id", u32(14)}, {"Value", "2.500000e+00 "}}));
    EXPECT_EQ(entries[1], (Items{{"Id", u32(57)}, {"Value", "true"}}));
    EXPECT_EQ(entries[2], (Items{{"Id", u32(259)}, {"Value", "hello"}}));
    // Just the parameter with limits has Min and Max, and they come before Value. Numbers are
    // texts with a space behind them; bools and strings have none.
    EXPECT_EQ(entries[3], (Items{{"Id", u32(307)}, {"Min", "0 "}, {"Max", "100 "}, {"Value", "42 "}}));
}

TEST_F(AdxFrameTest, TheFactoryBuildsCommandsByExactNameAndRefusesRequestsThatRunPastTheFrame)
{
    // The commands are built and discarded but not run, so no partner object is needed.
    ADX::CCommandFactory factory(nullptr);
    auto create = [&](const std::string& content) {
        SPDI::CReaderPtr reader = readerOf(content);
        ADX::CCmdBase* command = factory.createCommand(reader, static_cast<std::int32_t>(content.size()));
        // The name has to be copied before the command is discarded. A null command is passed on
        // to discard as well.
        const std::string name = command != nullptr ? command->getName() : "<none>";
        ADX::CCmdBase::discard(command);
        return name;
    };
    // A well-formed item of 4 + 4 + 4 + 3 = 15 bytes; the requests below spoil one length around
    // it at a time.
    const std::string tag = u32(4) + "Mode" + u32(3) + "abc";
    EXPECT_EQ(create(ADX::makeContent("GetMachineMode", ADX::CBody())), "GetMachineMode");
    EXPECT_EQ(create(ADX::makeContent("GetMachineMode", ADX::CBody().text("Mode", "x"))), "GetMachineMode");
    EXPECT_TRUE(traced("Unknown tag in GetMachineMode message: Mode"));
    EXPECT_EQ(create(ADX::makeContent("getmachinemode", ADX::CBody())), "<none>");
    EXPECT_TRUE(traced("Invalid command received: getmachinemode"));
    // Name, body, tag and value lengths each claim more than is there, or are missing. The value
    // length 0xFFFFFFFF tests the arithmetic too: it stands at the end of 34 bytes, and a 32-bit
    // sum of the two would wrap to 33 and seem to fit.
    const std::string hostile[] = {
        u32(0x7FFFFFFF) + "GetMachineMode",
        u32(14) + "GetMachineMode" + u32(1000) + tag,
        u32(14) + "GetMachineMode" + u32(static_cast<std::uint32_t>(tag.size())) + u32(0x7FFFFFFF) + "Mode",
        u32(14) + "GetMachineMode" + u32(static_cast<std::uint32_t>(tag.size())) + u32(4) + "Mode" + u32(0xFFFFFFFF) + "abc",
        u32(14) + "GetMachineMode" + u32(6) + u32(4) + "Mo",
        u32(14) + "GetMachineMode",
        "",
        // Commands that read their items in a shared base.
        u32(8) + "LoadFile" + u32(12) + u32(0x7FFFFFFF) + "Path" + u32(0),
        u32(8) + "LoadIcon" + u32(16) + u32(4) + "Path" + u32(9) + "abcd",
    };
    for (const std::string& content : hostile) EXPECT_EQ(create(content), "<none>") << testing::PrintToString(content);
    // Items of another order, with one the command does not know between its own.
    const std::string items =
        ADX::makeContent("ParameterRequest", ADX::CBody().text("Action", "notify").text("Odd", "x").integer("ParameterId", 7));
    EXPECT_EQ(create(items), "ParameterRequest");
    EXPECT_TRUE(traced("Invalid ID-tag in ParameterRequest message: Odd"));
}

TEST_F(AdxFrameTest, TheAcknowledgementTakesOnlyTheExactFlags)
{
    // TRUE gives the same result as false, so the trace checked after the loop is what tells a bad
    // flag from a refusal.
    for (const auto& [value, result] : std::vector<std::pair<std::string, bool>>{{"true", true}, {"false", false}, {"TRUE", false}}) {
        SPDI::CReaderPtr reader = readerOf(ADX::makeContent("Status", ADX::CBody().text("Result", value)));
        // Takes the command's name and the body length off the reader first. The acknowledgement
        // starts at the first item and has to be told how long the body is.
        std::uint32_t length = 0;
        as(reader).readUInt32(length);
        as(reader).readText(length);
        as(reader).readUInt32(length);
        ADX::CCmdHostAcknowledge acknowledge(reader, length);
        EXPECT_EQ(acknowledge.getResult(), result) << value;
    }
    EXPECT_TRUE(traced("Invalid flag in Result-tag in HostAcknowledge message: TRUE"));
}

TEST_F(AdxFrameTest, TraceFormsAreShort)
{
    // 39 characters stay whole; from 40 on the first 20 and the last 20 remain around the dots, 45
    // characters in all.
    EXPECT_EQ(ADX::abbreviateText(std::string(39, 'a')), std::string(39, 'a'));
    EXPECT_EQ(ADX::abbreviateText("0123456789012345678901234567890123456789"),
              "01234567890123456789 ... 01234567890123456789");
    EXPECT_EQ(ADX::abbreviateBinary("A"), "QQ==");
    // 36 symbols are nine full groups of four and stand for the first 27 bytes.
    EXPECT_EQ(ADX::abbreviateBinary(std::string(50, 'A')).find(" ... "), 36u);
    EXPECT_EQ(ADX::toDecimalText(12), "12 ");
    EXPECT_EQ(ADX::toDecimalText(-3), "-3 ");
}

}  // namespace
