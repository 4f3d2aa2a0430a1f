/*
 * Implements the fixture objects and the helpers that turn them into binary, text or XML and back.
 * One serialize() per class serves both writing and reading, so the order and names of its stream
 * calls hold for both directions. Pointer attributes are streamed with a factory that makes
 * objects by type name: the global one for the general fixtures, scriptFactory() for the script
 * classes. The object holding such a pointer owns it and deletes it in its destructor.
 */
#include "SerialisationFixtures.h"

#include <cfloat>
#include <climits>

#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CObj2XMLENVStreamer.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/Serialize.h"
#include "support/ObjectStreamTesting.h"
#include "support/XmlenvTesting.h"

namespace fixtures {

using SERI::CGlobalFactory;
using SERI::CRegistrar;
using SERI::createComplexType;

// Counts up for temporaries, copies and CFixSpecial objects too, and nothing here resets it, so
// compare differences rather than totals.
int CFixItem::destroyed = 0;

namespace {

// Static objects whose constructors do the work, before any test runs. Each name equals what the
// class's getName() answers; keep the two in step.
const CRegistrar registrars[] = {
    {"CFixItem", &createComplexType<CFixItem>},     {"CFixOther", &createComplexType<CFixOther>},
    {"CFixNode", &createComplexType<CFixNode>},     {"CGolden", &createComplexType<CGolden>},
    {"CZoo", &createComplexType<CZoo>},             {"CFixTarget", &createComplexType<CFixTarget>},
    {"CFixSpecial", &createComplexType<CFixSpecial>},
};

// For containers that own their pointers: null elements are harmless, but a pointer held twice
// would be deleted twice.
template <class Container>
void deleteAll(Container& c)
{
    for (auto* item : c) delete item;
    c.clear();
}

template <class Map>
void deleteValues(Map& m)
{
    for (auto& entry : m) delete entry.second;
    m.clear();
}

}  // namespace

void CFixItem::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "A", a);
    SERI::stream(c, "Tag", tag);
}

void CFixSpecial::serialize(SERI::ISerContext& c)
{
    CFixItem::serialize(c);
    SERI::stream(c, "Extra", extra);
}

void CFixOther::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "A", a);
}

void CFixNode::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Value", value);
    SERI::stream(c, "Next", next, CGlobalFactory::getInstance());
}

CGolden::CGolden() : bytes(3)
{
    bytes.getData()[0] = 1;
    bytes.getData()[1] = 2;
    bytes.getData()[2] = 3;
    // id belongs to the base class, so it cannot stand in the initialiser list.
    id = 7;
}

CGolden::~CGolden()
{
    delete child;
    deleteAll(items);
    deleteValues(map);
}

void CGolden::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Long", l);
    SERI::stream(c, "ULong", ul);
    SERI::stream(c, "Short", s);
    SERI::stream(c, "UShort", us);
    SERI::stream(c, "Bool", b);
    SERI::stream(c, "Float", f);
    SERI::stream(c, "Double", d);
    SERI::stream(c, "Text", text);
    SERI::stream(c, "Bytes", bytes);
    SERI::streamOptional(c, "Optional", optional, 9);
    SERI::stream(c, "Child", child, CGlobalFactory::getInstance());
    SERI::stream(c, "Values", values);
    SERI::stream(c, "Items", items, CGlobalFactory::getInstance());
    SERI::stream(c, "Map", map, CGlobalFactory::getInstance());
}

CZoo::~CZoo()
{
    // Frees the whole chain, since each CFixNode deletes its next.
    delete chain;
    delete missing;
    deleteAll(items);
    deleteAll(listed);
    deleteValues(byName);
    deleteValues(byId);
}

// The defaults given to streamOptional (true, "none", 1.0f) match the member initialisers of CZoo.
// The id and version are not streamed here; they are reached through the getters and setters.
void CZoo::serialize(SERI::ISerContext& c)
{
    SERI::IComplexTypeFactory& factory = CGlobalFactory::getInstance();
    SERI::stream(c, "Long", l);
    SERI::stream(c, "ULong", ul);
    SERI::stream(c, "Short", s);
    SERI::stream(c, "UShort", us);
    SERI::stream(c, "Bool", b);
    SERI::stream(c, "Float", f);
    SERI::stream(c, "Double", d);
    SERI::stream(c, "Tiny", tiny);
    SERI::stream(c, "Text", text);
    SERI::stream(c, "Bytes", bytes);
    SERI::streamOptional(c, "NewLine", newLine, true);
    SERI::streamOptional(c, "Label", label, "none");
    SERI::streamOptional(c, "Gain", gain, 1.0f);
    SERI::streamNotMandatory(c, "TimeoutMs", timeout);
    SERI::stream(c, "Fixed", fixed);
    SERI::stream(c, "Chain", chain, factory);
    SERI::stream(c, "Missing", missing, factory);
    SERI::stream(c, "Coeffs", coeffs);
    SERI::stream(c, "Names", names);
    SERI::stream(c, "Stitches", stitches);
    SERI::stream(c, "nextObjIds", ids);
    SERI::stream(c, "Shorts", shorts);
    SERI::stream(c, "Floats", floats);
    SERI::stream(c, "Items", items, factory);
    SERI::stream(c, "Listed", listed, factory);
    SERI::stream(c, "ByName", byName, factory);
    SERI::stream(c, "ById", byId, factory);
}

// Call it once on a fresh zoo: pointers and containers are overwritten without deleting what they
// held. missing is left alone, so a null pointer gets streamed as well.
void CZoo::fill()
{
    id = 65535;
    version = -5;
    l = INT32_MIN;
    ul = UINT32_MAX;
    s = INT16_MIN;
    us = 65535;
    b = true;
    f = 0.1f;
    d = 1.0 / 3.0;
    tiny = 4.9406564584124654e-324;
    text = "quote \" backslash \\ equals = newline\r\nend";
    bytes.resize(100);
    // The cast keeps the low 8 bits: i = 7 gives 259, stored as 3. As 37 is odd, all 100 bytes
    // differ, so a shifted or swapped byte is noticed.
    for (int i = 0; i < 100; ++i) bytes.getData()[i] = static_cast<unsigned char>(i * 37);
    newLine = false;
    label = "";
    gain = FLT_MIN;
    timeout = 250;
    // The temporary dies at once and raises CFixItem::destroyed by one.
    fixed = CFixItem(-1, "fixed");
    chain = new CFixNode;
    chain->value = 1;
    chain->next = new CFixNode;
    chain->next->value = 2;
    chain->next->next = new CFixNode;
    chain->next->next->value = 3;
    // -0.0 compares equal to 0.0, so a lost sign shows only when bytes are compared.
    coeffs = {0.1, -DBL_MAX, DBL_MIN, 2.5e-300, -0.0};
    names = {"", "a b", "\"q\"", "x=y"};
    stitches = {0, 1, UINT32_MAX};
    ids = {3, 2, 1};
    shorts = {INT16_MIN, -1, INT16_MAX};
    floats = {FLT_MAX, -FLT_MIN, 3.14159274f};
    auto* special = new CFixSpecial;
    special->a = 2;
    special->tag = "special";
    special->extra = 0.7;
    items = {new CFixItem(1, "one"), special, new CFixItem(3, "")};
    listed = {new CFixItem(10, "ten")};
    byName = {{"b", new CFixItem(2, "bee")}, {"a", new CFixItem(1, "ay")}};
    byId = {{65535, new CFixItem(9, "nine")}, {0, new CFixItem(0, "zero")}};
}

void CFixTarget::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Value", value);
}

// Reuses a target that is already set and makes one only when there is none; with creates false
// the answer is then null. The new target belongs to the reference, whose destructor deletes it.
SERI::IComplexType* CFixRef::getObjectForReading()
{
    if (getObject() == nullptr && creates) setObject(new CFixTarget);
    return getObject();
}

void CFixHolder::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", name);
    SERI::stream(c, "Ref", ref);
}

SERI::IComplexType* CScriptFactory::create(const std::string& typeName)
{
    if (typeName == "CCmdComposite") return new CCmdComposite;
    if (typeName == "CCmdMsg") return new CCmdMsg;
    if (typeName == "CMsgLMSActivate") return new CMsgLMSActivate;
    if (typeName == "CMsgPARSaveParameterSettings") return new CMsgPARSaveParameterSettings;
    return nullptr;
}

SERI::IComplexTypeFactory& scriptFactory()
{
    // Made at the first call and kept until the program ends, so the reference stays valid.
    static CScriptFactory factory;
    return factory;
}

CCmdComposite::~CCmdComposite()
{
    deleteAll(commands);
}

void CCmdComposite::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Commands", commands, scriptFactory());
}

void CCmdMsg::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Message", message, scriptFactory());
}

void CMsgLMSActivate::serialize(SERI::ISerContext& c)
{
    // The name must match the element in kLmsExampleXml letter for letter.
    SERI::stream(c, "LenghtMeasurementSystemIsActive", active);
}

// Appends, so start with an empty composite: a second call leaves two commands and isLmsExample()
// answers false. The composite owns the command, which owns the message.
void fillLmsExample(CCmdComposite& composite)
{
    auto* message = new CMsgLMSActivate;
    message->active = true;
    auto* command = new CCmdMsg;
    command->message = message;
    composite.commands.push_back(command);
}

bool isLmsExample(const CCmdComposite& composite)
{
    if (composite.commands.size() != 1) return false;
    const auto* command = dynamic_cast<const CCmdMsg*>(composite.commands[0]);
    // A dynamic_cast of null gives null, so a missing or different command or message ends in
    // false.
    const auto* message = command == nullptr ? nullptr : dynamic_cast<const CMsgLMSActivate*>(command->message);
    return message != nullptr && message->active;
}

// The blanks after the values, the uneven indentation, the empty line and the CR LF ends are all
// part of the text. The header's extern declaration gives this constant external linkage.
const char* const kLmsExampleXml =
    "<CCmdComposite ID=\"0 \"  VERSION=\"0 \">\r\n"
    "  <Commands SIZE=\"1 \">\r\n"
    "        <Element TYPE=\"CCmdMsg\">\r\n"
    "      <Message TYPE=\"CMsgLMSActivate\">\r\n"
    "        <LenghtMeasurementSystemIsActive>1 </LenghtMeasurementSystemIsActive>\r\n"
    "      </Message>\r\n"
    "    </Element>\r\n"
    "\r\n"
    "  </Commands>\r\n"
    "</CCmdComposite>\r\n";

std::string bytesOf(std::initializer_list<int> values)
{
    std::string s;
    // Appends one char at a time, so zero bytes are kept: {0x04, 0x00, 'C'} gives a string of size
    // 3.
    for (int v : values) s += static_cast<char>(v);
    return s;
}

std::string le16(std::uint16_t v)
{
    return bytesOf({v & 0xFF, v >> 8});
}

std::string le32(std::uint32_t v)
{
    // The int() casts are needed because braces refuse narrowing from unsigned. 0x01020304 becomes
    // 04 03 02 01.
    return bytesOf({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// "ab" becomes 02 00 61 62. The length wraps above 65535 while all bytes are still appended, so
// keep s within that size.
std::string binString(const std::string& s)
{
    return le16(static_cast<std::uint16_t>(s.size())) + s;
}

namespace {

template <class Writer, class Streamer>
std::string streamed(SERI::IComplexType& object)
{
    return testing_support::streamedObject<Writer, Streamer>(object);
}

}  // namespace

std::string toBinary(SERI::IComplexType& object)
{
    return streamed<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(object);
}

// Shares its writer with toObjectXml(); the streamer alone decides the format.
std::string toText(SERI::IComplexType& object)
{
    return streamed<SERI::CStringBufferWriter, SERI::CObj2StringStreamer>(object);
}

std::string toObjectXml(SERI::IComplexType& object)
{
    return streamed<SERI::CStringBufferWriter, SERI::CObj2XMLStreamer>(object);
}

std::string toXmlenv(SERI::IComplexType& object)
{
    return testing_support::toXmlenvDocument(object);
}

// Answers the streamer's state, which the tests expect to be 1 after a good read.
int fromObjectXml(const std::string& text, SERI::IComplexType& object)
{
    return testing_support::readObject<SERI::CStringBufferReader, SERI::CXML2ObjStreamer>(text, object);
}

int fromXmlenv(const std::string& text, SERI::IComplexType& object)
{
    return testing_support::fromXmlenvDocument(text, object);
}

}  // namespace fixtures
