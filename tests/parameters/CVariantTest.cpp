/*
 * Pins down how CVariant and CNullableValue convert, compare, add, print and serialise their
 * values. A CStreamer works on the address of a VariantPtr: writing takes the variant held there,
 * reading puts one into it or leaves it null. The round trip feeds the samples of everyType
 * through three written forms and lets sameContent judge what comes back, while the golden tests
 * fix the exact output. Misuse ends the process, so those cases are death tests outside the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ParamTesting.h"
#include "parameters/PARI/CNullableValue.h"
#include "parameters/PARI/CVariant.h"

using namespace param_testing;
using PARI::CVariant;
using VariantPtr = MMU::CRcPtr<CVariant>;

namespace {

class CVariantTest : public ParamTest {};

// Copies byte by byte, so embedded zeros survive when the string was built with an explicit
// length. The size is narrowed to 16 bits, so a text may hold at most 65,535 bytes.
BTI::CByteArray bytesOf(const std::string& text)
{
    BTI::CByteArray array(static_cast<std::uint16_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) array.getData()[i] = static_cast<unsigned char>(text[i]);
    return array;
}

// One value of every type, the same each time it is made.
std::vector<std::function<CVariant*()>> everyType()
{
    // Each call hands out a new object that the caller must own, normally through a VariantPtr.
    // The samples aim at the edges of the written forms: quotes and markup characters, an empty
    // string inside a vector, INT32_MAX, a zero byte and 0xFF. Empty is not among them; the round
    // trip covers the null pointer separately.
    return {
        [] { return new CVariant(true); },
        [] { return new CVariant(std::int32_t{-123456}); },
        [] { return new CVariant(2.5f); },
        [] { return new CVariant("a \"quoted\" <text> & more"); },
        [] { return new CVariant(std::vector<std::int32_t>{1, -2, INT32_MAX}); },
        [] { return new CVariant(std::vector<double>{0.1, -1e300}); },
        [] { return new CVariant(std::vector<std::string>{"x", "", "y z"}); },
        [] { return new CVariant(bytesOf(std::string("\0\x01\xFFz", 4))); },
    };
}

// CVariant::isEqual is false for two separate vectors with the same elements, so it cannot judge a
// value read back from a stream. Vectors and byte arrays are therefore compared by content here,
// doubles exactly.
bool sameContent(const CVariant& a, const CVariant& b)
{
    // Has to come first: the getters below fit one type each, and asking a variant for the wrong
    // type can stop the process.
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
    case CVariant::LongVector: return a.getLongVector() == b.getLongVector();
    case CVariant::DoubleVector: return a.getDoubleVector() == b.getDoubleVector();
    case CVariant::StringVector: return a.getStringVector() == b.getStringVector();
    case CVariant::ByteArray:
        // The size test guards the comparison after it, which reads as many bytes from b as a has.
        return a.getByteArray().getSize() == b.getByteArray().getSize() &&
               std::equal(a.getByteArray().getConstData(), a.getByteArray().getConstData() + a.getByteArray().getSize(),
                          b.getByteArray().getConstData());
    default: return CVariant::isEqual(&a, &b);
    }
}

}  // namespace

TEST_F(CVariantTest, ConvertingReaders)
{
    struct Case {
        CVariant value;
        bool asBool;
        std::int32_t asLong;
        float asFloat;
        double asDouble;
    };
    // A float read as double is cut, not rounded, after five decimals: 1.234567f gives 1.23456 and
    // -0.000019f gives -0.00001. Reading as bool tests the float itself, so 0.000004f is true
    // although its double is 0.0. Reading as long drops the fraction towards zero and stops at the
    // 32-bit limits, so 3.0e9f gives INT32_MAX. INT32_MAX as float becomes 2147483648.0f, the
    // nearest value a float can hold.
    const Case cases[] = {
        {CVariant(true), true, 1, 1.0f, 1.0},
        {CVariant(false), false, 0, 0.0f, 0.0},
        {CVariant(std::int32_t{0}), false, 0, 0.0f, 0.0},
        {CVariant(std::int32_t{-1}), true, -1, -1.0f, -1.0},
        {CVariant(std::int32_t{INT32_MAX}), true, INT32_MAX, 2147483648.0f, 2147483647.0},
        {CVariant(2.9f), true, 2, 2.9f, 2.9},
        {CVariant(-2.9f), true, -2, -2.9f, -2.9},
        {CVariant(0.1f), true, 0, 0.1f, 0.1},
        {CVariant(1.234567f), true, 1, 1.234567f, 1.23456},
        {CVariant(-0.000019f), true, 0, -0.000019f, -0.00001},
        {CVariant(0.000004f), true, 0, 0.000004f, 0.0},
        {CVariant(0.0f), false, 0, 0.0f, 0.0},
        // Beyond 21,474.83648 the cut still works (no 32-bit overflow).
        {CVariant(30000.5f), true, 30000, 30000.5f, 30000.5},
        {CVariant(-1.0e12f), true, INT32_MIN, -1.0e12f, -1.0e12f},
        {CVariant(3.0e9f), true, INT32_MAX, 3.0e9f, 3.0e9},
    };
    for (const Case& c : cases) {
        // toString appends to its target, so each case starts with a new string.
        std::string text;
        SCOPED_TRACE(CVariant::toString(&c.value, text));
        EXPECT_EQ(c.value.getBool(), c.asBool);
        EXPECT_EQ(c.value.getLong(), c.asLong);
        EXPECT_EQ(c.value.getFloat(), c.asFloat);
        EXPECT_DOUBLE_EQ(c.value.getDouble(), c.asDouble);
    }
}

TEST_F(CVariantTest, ConstructorsAndZeroValues)
{
    EXPECT_EQ(CVariant().getType(), CVariant::Empty);
    EXPECT_EQ(CVariant(7).getType(), CVariant::Long);
    EXPECT_EQ(CVariant(CVariant::Float).getFloat(), 0.0f);
    EXPECT_TRUE(CVariant(CVariant::String).getString().empty());
    EXPECT_TRUE(CVariant(CVariant::DoubleVector).getDoubleVector().empty());
    EXPECT_EQ(CVariant(CVariant::ByteArray).getByteArray().getSize(), 0);
    // With a type as second argument the number is converted on construction, again towards zero:
    // -2.9f becomes -2, not -3.
    EXPECT_EQ(CVariant(2.9f, CVariant::Long).getLong(), 2);
    EXPECT_EQ(CVariant(-2.9f, CVariant::Long).getLong(), -2);
    // Bool is decided by the float being non-zero; going through long would turn 0.5f into 0 and
    // so into false.
    EXPECT_TRUE(CVariant(0.5f, CVariant::Bool).getBool());
    EXPECT_FALSE(CVariant(0.0f, CVariant::Bool).getBool());

    CVariant text("ab");
    const CVariant copy(text);
    // getString gives access to the stored text itself, so this changes the original after the
    // copy was made.
    text.getString() += "c";
    EXPECT_EQ(copy.getString(), "ab") << "a copy owns its storage";
    CVariant changing(std::vector<std::int32_t>{1});
    // Setting a text on a vector variant changes its type as well as its value.
    changing.setString("now text");
    EXPECT_TRUE(changing.isString());
    // Self-assignment must keep the text; dropping the old storage before reading the source would
    // lose it.
    changing.assign(changing);
    EXPECT_EQ(changing.getString(), "now text");
    changing.assign(CVariant(4.5f));
    EXPECT_EQ(changing.getFloat(), 4.5f);
}

TEST_F(CVariantTest, Comparisons)
{
    const CVariant longFive(5), floatFive(5.0f), emptyA{}, emptyB{}, longZero(0);
    const CVariant vectorA(std::vector<std::int32_t>{1, 2}), vectorB(std::vector<std::int32_t>{1, 2});
    const CVariant textA("ab"), textB("ab"), textC("b");
    struct Case {
        const CVariant* a;
        const CVariant* b;
        bool equal;
    };
    // A null pointer equals only another null pointer, not an Empty variant. Types must match, so
    // long 5 and float 5.0 differ. Vectors are equal only when both pointers name the same object,
    // whereas texts are compared by content.
    const Case cases[] = {
        {nullptr, nullptr, true},   {&emptyA, nullptr, false},   {&emptyA, &emptyB, true},
        {&emptyA, &longZero, false}, {&longFive, &floatFive, false}, {&vectorA, &vectorB, false},
        {&vectorA, &vectorA, true},  {&textA, &textB, true},     {&textA, &textC, false},
        {&longFive, &longFive, true},
    };
    // The pointer difference prints the index of the failing case.
    for (const Case& c : cases) EXPECT_EQ(CVariant::isEqual(c.a, c.b), c.equal) << (&c - cases);

    // The third argument names the type both sides are read as. A null side, a vector type or a
    // value that cannot be read that way yields false.
    EXPECT_TRUE(CVariant::isLess(&textA, &textC, CVariant::String));
    EXPECT_TRUE(CVariant::isGreater(&longFive, &longZero, CVariant::Long));
    EXPECT_FALSE(CVariant::isLess(&longZero, nullptr, CVariant::Long));
    EXPECT_FALSE(CVariant::isLess(&longZero, &longFive, CVariant::LongVector));
    EXPECT_FALSE(CVariant::isLess(&textA, &longFive, CVariant::Long)) << "a text is no number: false, no stop";
    EXPECT_TRUE(CVariant::equals(&floatFive, &floatFive, CVariant::Long));
    const CVariant almost(5.4f);
    // Both sides are cut to long before comparing, so 5.0 and 5.4 are each 5.
    EXPECT_TRUE(CVariant::equals(&floatFive, &almost, CVariant::Long)) << "compared as long";
    EXPECT_FALSE(CVariant::equals(&vectorA, &vectorB, CVariant::LongVector));
}

TEST_F(CVariantTest, Addition)
{
    EXPECT_EQ(CVariant(3).add(VariantPtr(new CVariant(4)))->getLong(), 7);
    // A float plus a long stays a float: 1.5 + 2 gives 3.5, with the fraction kept.
    const VariantPtr sum = CVariant(1.5f).add(VariantPtr(new CVariant(2)));
    EXPECT_TRUE(sum->isFloat());
    EXPECT_EQ(sum->getFloat(), 3.5f);
    EXPECT_EQ(CVariant("ab").add(VariantPtr(new CVariant("c")))->getString(), "abc");
    // Adding a null pointer gives a null result, not the left value, so callers have to test for
    // it.
    EXPECT_TRUE(CVariant(3).add(VariantPtr()).isNull());
    EXPECT_EQ(CVariant(INT32_MAX).add(VariantPtr(new CVariant(1)))->getLong(), INT32_MIN) << "wraps as 32 bits do";
}

TEST_F(CVariantTest, TextForms)
{
    struct Case {
        CVariant* value;
        std::string text;
    };
    // Numbers are followed by a space, also inside vectors. Texts are quoted with backslash
    // escapes and stand side by side without a separator. Floats get nine significant digits,
    // enough to restore the same float. Byte arrays appear as quoted Base64: 01 02 03 becomes
    // AQID.
    const Case cases[] = {
        {new CVariant(std::string("a\"b")), "\"a\\\"b\""},
        {new CVariant(42), "42 "},
        {new CVariant(true), "1 "},
        {new CVariant(1.5f), "1.50000000e+00 "},
        {new CVariant(std::vector<std::int32_t>{1, -2}), "1 -2 "},
        {new CVariant(std::vector<std::string>{"x", "\\"}), "\"x\"\"\\\\\""},
        {new CVariant(bytesOf("\x01\x02\x03")), "\"AQID\""},
        {new CVariant, ""},
    };
    for (const Case& c : cases) {
        // Takes over the raw pointer from the table, so the variant is released at the end of each
        // pass.
        const VariantPtr hold(c.value);
        std::string text = "> ";
        EXPECT_EQ(CVariant::toString(c.value, text), "> " + c.text);
    }
    std::string unchanged = "x";
    EXPECT_EQ(CVariant::toString(nullptr, unchanged), "x");
}

TEST_F(CVariantTest, EveryTypeRoundTripsInEveryForm)
{
    struct Form {
        const char* name;
        std::function<std::string(SERI::IComplexType&)> write;
        std::function<int(const std::string&, SERI::IComplexType&)> read;
    };
    const Form forms[] = {
        {"binary", [](SERI::IComplexType& o) { return toBinary(o); },
         [](const std::string& t, SERI::IComplexType& o) { return fromBinary(t, o); }},
        {"object XML", [](SERI::IComplexType& o) { return toObjectXml(o); },
         [](const std::string& t, SERI::IComplexType& o) { return fromObjectXml(t, o); }},
        {"XMLENV", [](SERI::IComplexType& o) { return toXmlenvDocument(o); },
         [](const std::string& t, SERI::IComplexType& o) { return fromXmlenvDocument(t, o); }},
    };
    for (const Form& form : forms) {
        for (const auto& make : everyType()) {
            VariantPtr value(make());
            // The streamer gets the address of the pointer, not the variant, which lets a reader
            // fill a VariantPtr that is still null.
            CVariant::CStreamer writer(&value);
            const std::string text = form.write(writer);
            VariantPtr read;
            CVariant::CStreamer reader(&read);
            // 1 means the read succeeded. This and the next check must be ASSERTs, because read is
            // dereferenced right after them.
            ASSERT_EQ(form.read(text, reader), 1) << form.name << "\n" << text;
            ASSERT_FALSE(read.isNull()) << form.name << "\n" << text;
            EXPECT_TRUE(sameContent(*read.get(), *value.get())) << form.name << "\n" << text;
        }
        // A null pointer is written without a value and must come back as null, not as an Empty
        // variant.
        VariantPtr none;
        CVariant::CStreamer writer(&none);
        const std::string text = form.write(writer);
        EXPECT_EQ(text.find("VARIANT_VALUE"), std::string::npos) << form.name;
        VariantPtr read;
        CVariant::CStreamer reader(&read);
        EXPECT_EQ(form.read(text, reader), 1) << form.name;
        EXPECT_TRUE(read.isNull()) << form.name;
    }
}

TEST_F(CVariantTest, GoldenForms)
{
    VariantPtr value(new CVariant(900));
    CVariant::CStreamer streamer(&value);
    // The bytes are the name length 7 in two bytes, low byte first, then VARIANT, six zero bytes,
    // type code 2 for long and the value in four bytes: 900 is 0x384, hence 84 03 00 00.
    EXPECT_EQ(testing_support::hex(toBinary(streamer)),
              "07 00 56 41 52 49 41 4E 54 00 00 00 00 00 00 02 00 84 03 00 00 ");
    EXPECT_EQ(toObjectXml(streamer), lines({"<VARIANT ID=\"0 \"  VERSION=\"0 \">", "  <VARIANT_TYPE>2 </VARIANT_TYPE>",
                                           "  <VARIANT_VALUE>900 </VARIANT_VALUE>", "</VARIANT>"}));
    EXPECT_EQ(toXmlenvDocument(streamer), lines({"<root>", "<VARIANT ID=\"0\" VERSION=\"0\">",
                                                 "<VARIANT_TYPE>2 </VARIANT_TYPE>", "<VARIANT_VALUE>900 </VARIANT_VALUE>",
                                                 "</VARIANT>", "</root>"}));
}

TEST_F(CVariantTest, TypeCodesAboveEightAreABadFormat)
{
    for (std::uint16_t type : {9, 200, 0xFFFF}) {
        std::string bytes = testing_support::bytes({7, 0, 'V', 'A', 'R', 'I', 'A', 'N', 'T', 0, 0, 0, 0, 0, 0});
        // Appends the type code low byte first, so 200 becomes C8 00, followed by four bytes of
        // value. The header before it matches the golden binary form, which leaves the code as the
        // only reason to refuse the input.
        bytes += testing_support::bytes({type & 0xFF, type >> 8, 1, 0, 0, 0});
        VariantPtr read;
        CVariant::CStreamer reader(&read);
        // 3 is the result for a bad format; the target pointer must stay null.
        EXPECT_EQ(fromBinary(bytes, reader), 3) << type;
        EXPECT_TRUE(read.isNull());
    }
    EXPECT_TRUE(traces.waitFor("PARI", "CVariant::CStreamer: unknown VARIANT_TYPE 9"));
}

TEST_F(CVariantTest, HandlesNameEveryPoolValueAndNoOther)
{
    const VariantPtr value(new CVariant(1));
    const CVariant::Handle handle = CVariant::toHandle(value.get());
    EXPECT_NE(handle, CVariant::kNoHandle);
    EXPECT_EQ(CVariant::fromHandle(handle), value.get());
    EXPECT_EQ(CVariant::fromHandle(CVariant::kNoHandle), nullptr);
    EXPECT_EQ(CVariant::toHandle(nullptr), CVariant::kNoHandle);
    // A variant on the stack is not from the pool, so it gets no handle, just like a null pointer.
    CVariant onStack(2);
    EXPECT_EQ(CVariant::toHandle(&onStack), CVariant::kNoHandle);
}

TEST_F(CVariantTest, NullableValues)
{
    PARI::CNullableValue<std::int32_t> empty;
    PARI::CNullableValue<std::int32_t> seven(7);
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(seven.getValue(), 7);
    // Starts with a value, so a read that left its target untouched would not pass as null.
    PARI::CNullableValue<std::int32_t> read(3);
    ASSERT_EQ(fromBinary(toBinary(empty), read), 1);
    EXPECT_TRUE(read.isNull());
    ASSERT_EQ(fromXmlenvDocument(toXmlenvDocument(seven), read), 1);
    EXPECT_EQ(read.getValue(), 7);
    EXPECT_EQ(toObjectXml(empty), lines({"<NullableValue ID=\"0 \"  VERSION=\"0 \">", "  <IsNull>1 </IsNull>",
                                         "</NullableValue>"}));
    PARI::CNullableValue<double> d(0.25);
    d.setObjectId(4);
    PARI::CNullableValue<double> assigned;
    // Assignment carries over the value but not the id: d has 4, assigned keeps 0.
    assigned = d;
    EXPECT_EQ(assigned.getValue(), 0.25);
    EXPECT_EQ(assigned.getObjectId(), 0) << "the object id stays";
    assigned.setNull();
    EXPECT_TRUE(assigned.isNull());
}

// Each statement runs in a child process that must die; the empty pattern accepts whatever it
// prints. The cases are a getter of the wrong type, a float converted to text, adding to a vector
// and reading a null value.
TEST(CVariantDeathTest, MisuseStopsTheProcess)
{
    ScopedOSService service;
    EXPECT_DEATH(CVariant("x").getLong(), "");
    EXPECT_DEATH(CVariant(1).getString(), "");
    EXPECT_DEATH(CVariant(1.0f, CVariant::String), "");
    EXPECT_DEATH(CVariant(std::vector<double>{}).add(VariantPtr(new CVariant(1))), "");
    EXPECT_DEATH(PARI::CNullableValue<float>().getValue(), "");
}
