// Fixture classes of the streamer tests and the fuzz target: small serialisable classes
// declared the way the packages declare theirs, registered with the global factory, with
// destructor counters.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "serialisation/SERI/IReference.h"

namespace fixtures {

// Keeps the object id, as most classes do.
class CTestObject : public SERI::IComplexType {
public:
    std::uint16_t getObjectId() const override { return id; }
    void setObjectId(std::uint16_t value) override { id = value; }

    std::uint16_t id = 0;
};

// "A" (long) and "Tag" (text).
class CFixItem : public CTestObject {
public:
    CFixItem() = default;
    CFixItem(std::int32_t a_, std::string tag_) : a(a_), tag(std::move(tag_)) {}
    ~CFixItem() override { ++destroyed; }
    const char* getName() const override { return "CFixItem"; }
    void serialize(SERI::ISerContext& c) override;

    std::int32_t a = 0;
    std::string tag;
    static int destroyed;
};

// A derived item: the base's attributes first, then "Extra".
class CFixSpecial : public CFixItem {
public:
    const char* getName() const override { return "CFixSpecial"; }
    void serialize(SERI::ISerContext& c) override;

    double extra = 0;
};

// A class of its own with the attribute "A": no CFixItem.
class CFixOther : public CTestObject {
public:
    const char* getName() const override { return "CFixOther"; }
    void serialize(SERI::ISerContext& c) override;

    std::int32_t a = 0;
};

// A chain: "Value" and the creating attribute "Next".
class CFixNode : public CTestObject {
public:
    ~CFixNode() override { delete next; }
    const char* getName() const override { return "CFixNode"; }
    void serialize(SERI::ISerContext& c) override;

    std::int32_t value = 0;
    CFixNode* next = nullptr;
};

// One attribute of every kind: the golden vectors are taken of this class.
class CGolden : public CTestObject {
public:
    CGolden();
    ~CGolden() override;
    const char* getName() const override { return "CGolden"; }
    void serialize(SERI::ISerContext& c) override;

    std::int32_t l = -2;
    std::uint32_t ul = 0x01020304;
    std::int16_t s = -3;
    std::uint16_t us = 0xFFFE;
    bool b = true;
    float f = 1.5f;
    double d = -0.25;
    std::string text = "ab";
    BTI::CByteArray bytes;
    std::int32_t optional = 9;
    CFixItem* child = nullptr;
    std::vector<std::int32_t> values{1, 2, 3};
    std::vector<CFixItem*> items;
    std::map<std::string, CFixItem*> map;
};

// Every value type, optional and not mandatory attributes, fixed and creating objects,
// every container shape and both map keys.
class CZoo : public CTestObject {
public:
    ~CZoo() override;
    const char* getName() const override { return "CZoo"; }
    std::int32_t getVersion() const override { return version; }
    void setVersion(std::int32_t value) override { version = value; }
    void serialize(SERI::ISerContext& c) override;
    // Fills every field with values that are hard to keep (extremes, escapes, precision).
    void fill();

    std::int32_t version = 0;
    std::int32_t l = 0;
    std::uint32_t ul = 0;
    std::int16_t s = 0;
    std::uint16_t us = 0;
    bool b = false;
    float f = 0;
    double d = 0;
    double tiny = 0;
    std::string text;
    BTI::CByteArray bytes;
    bool newLine = true;
    std::string label = "none";
    float gain = 1.0f;
    std::int32_t timeout = 0;
    CFixItem fixed;
    CFixNode* chain = nullptr;
    CFixItem* missing = nullptr;
    std::vector<double> coeffs;
    std::vector<std::string> names;
    std::vector<std::uint32_t> stitches;
    std::deque<std::uint16_t> ids;
    std::vector<std::int16_t> shorts;
    std::vector<float> floats;
    std::vector<bool> unusedFlags;  // not streamed: vectors of bool are no collection
    std::vector<CFixItem*> items;
    std::list<CFixItem*> listed;
    std::map<std::string, CFixItem*> byName;
    std::map<std::uint16_t, CFixItem*> byId;
};

class CFixTarget : public CTestObject {
public:
    const char* getName() const override { return "CFixTarget"; }
    void serialize(SERI::ISerContext& c) override;

    std::int32_t value = 0;
};

// A reference to a CFixTarget stored under the alias "Targets"; it owns its target.
class CFixRef : public SERI::IReference {
public:
    CFixRef() : IReference("CFixRef", "Targets") {}
    ~CFixRef() override { deleteObject(); }
    SERI::IComplexType* getObjectForReading() override;
    bool creates = true;
};

class CFixHolder : public CTestObject {
public:
    const char* getName() const override { return "CFixHolder"; }
    void serialize(SERI::ISerContext& c) override;

    std::string name;
    CFixRef ref;
};

// Stand-ins for the script classes of the XML examples, made by scriptFactory() (not by
// the global factory, which the real classes of these names register with).
class CScriptFactory : public SERI::IComplexTypeFactory {
public:
    SERI::IComplexType* create(const std::string& typeName) override;
};
SERI::IComplexTypeFactory& scriptFactory();

// "Commands": the commands of the composite.
class CCmdComposite : public CTestObject {
public:
    ~CCmdComposite() override;
    const char* getName() const override { return "CCmdComposite"; }
    std::int32_t getVersion() const override { return version; }
    void setVersion(std::int32_t value) override { version = value; }
    void serialize(SERI::ISerContext& c) override;

    std::int32_t version = 0;
    std::vector<SERI::IComplexType*> commands;
};

// "Message": the message the command sends.
class CCmdMsg : public CTestObject {
public:
    ~CCmdMsg() override { delete message; }
    const char* getName() const override { return "CCmdMsg"; }
    void serialize(SERI::ISerContext& c) override;

    SERI::IComplexType* message = nullptr;
};

class CMsgLMSActivate : public CTestObject {
public:
    const char* getName() const override { return "CMsgLMSActivate"; }
    void serialize(SERI::ISerContext& c) override;

    bool active = false;
};

class CMsgPARSaveParameterSettings : public CTestObject {
public:
    const char* getName() const override { return "CMsgPARSaveParameterSettings"; }
    void serialize(SERI::ISerContext&) override {}
};

// The composite of the examples: one CCmdMsg sending CMsgLMSActivate with its flag set.
void fillLmsExample(CCmdComposite& composite);
// Whether the composite is that example.
bool isLmsExample(const CCmdComposite& composite);
// The example as object XML.
extern const char* const kLmsExampleXml;

// The bytes of a value list ({0x04, 0x00, 'C'} ...).
std::string bytesOf(std::initializer_list<int> values);
std::string le16(std::uint16_t v);
std::string le32(std::uint32_t v);
// The binary form of a string: 16-bit length and bytes.
std::string binString(const std::string& s);

// The object with its header through CObj2ByteStream or CObj2StringStreamer.
std::string toBinary(SERI::IComplexType& object);
std::string toText(SERI::IComplexType& object);
// The object as object XML; as XMLENV inside "<root>" CR LF ... "</root>" CR LF, as the
// text-file facade writes it.
std::string toObjectXml(SERI::IComplexType& object);
std::string toXmlenv(SERI::IComplexType& object);
// Reads the object back with CXML2ObjStreamer or CXMLENV2ObjStreamer; answers the state.
int fromObjectXml(const std::string& text, SERI::IComplexType& object);
int fromXmlenv(const std::string& text, SERI::IComplexType& object);

// A writer of the given kind that refuses data from the start.
template <class Writer>
class CRefusingWriter : public Writer {
public:
    using Writer::Writer;
    bool isOK() override { return false; }
};

}  // namespace fixtures
