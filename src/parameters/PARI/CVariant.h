// The dynamically typed value of a parameter layer: empty or one of eight types (the type
// codes of the catalogue). Values come from the "CVariant" pool of 40,000 blocks, are counted
// (addRef/release through the OS service; the last release frees the value) and are named
// compactly by their 16-bit pool index, the handle. Scalars are stored inline; strings,
// vectors and byte arrays in storage the value owns. A value is written only before it is
// stored or shared and read-only afterwards.
//
// Reading a value as a type it does not have is a programming error (a failed check); see
// CVariant::CStreamer for values that come from outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/ClassPool.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/IComplexType.h"

namespace SERI {
class ISerContext;
}

namespace PARI {

class CVariant {
    QEL_DECLARE_POOL(CVariant);

public:
    enum EType : std::uint16_t {
        Empty = 0,
        Bool = 1,
        Long = 2,
        Float = 3,
        String = 4,
        LongVector = 5,
        DoubleVector = 6,
        StringVector = 7,
        ByteArray = 8,
    };
    static constexpr EType kLastType = ByteArray;
    static constexpr std::uint32_t kPoolSize = 40000;

    using Handle = std::uint16_t;
    static constexpr Handle kNoHandle = 0xFFFF;

    class CStreamer;

    CVariant() = default;
    explicit CVariant(bool value);
    CVariant(std::int32_t value);
    CVariant(float value);
    CVariant(const std::string& value);
    CVariant(const char* value);
    CVariant(std::vector<std::int32_t> value);
    CVariant(std::vector<double> value);
    CVariant(std::vector<std::string> value);
    CVariant(BTI::CByteArray value);
    // The type's zero value: false, 0, 0.0, or an empty string, container or byte array.
    CVariant(EType type);
    // A number converted to bool (not 0), long (truncated toward zero) or float; any other
    // type is a failed check.
    CVariant(float number, EType type);
    // A deep copy with a count of its own.
    CVariant(const CVariant& other);
    CVariant& operator=(const CVariant&) = delete;
    ~CVariant();

    // A new pooled deep copy.
    CVariant* clone() const;
    void addRef();
    void release();

    // The handle of a pool value; kNoHandle for none or a value the pool served from the heap.
    static Handle toHandle(const CVariant* value);
    // kNoHandle gives none.
    static CVariant* fromHandle(Handle handle);

    EType getType() const { return m_type; }
    bool isEmpty() const { return m_type == Empty; }
    bool isBool() const { return m_type == Bool; }
    bool isLong() const { return m_type == Long; }
    bool isFloat() const { return m_type == Float; }
    bool isNumeric() const { return m_type == Long || m_type == Float; }
    bool isString() const { return m_type == String; }
    bool isLongVector() const { return m_type == LongVector; }
    bool isDoubleVector() const { return m_type == DoubleVector; }
    bool isStringVector() const { return m_type == StringVector; }
    bool isByteArray() const { return m_type == ByteArray; }
    // Bool, long or float: the types the converting readers take.
    bool isScalar() const { return m_type == Bool || m_type == Long || m_type == Float; }
    // Whether the value can stand for a parameter of that catalogue type: empty, of that
    // type, or a scalar for a scalar type (the converting readers take it).
    bool fits(std::uint32_t catalogueType) const
    {
        if (m_type == Empty || m_type == catalogueType) return true;
        return catalogueType >= Bool && catalogueType <= Float && isScalar();
    }

    // Converting readers of bool, long and float values.
    bool getBool() const;
    std::int32_t getLong() const;
    float getFloat() const;
    // A number truncated toward zero to a long; beyond the 32-bit range it stops at its ends,
    // NaN gives 0.
    static std::int32_t truncateToLong(double number);
    // A float is cut to five decimals (computed in 64 bits, so large floats keep their value).
    double getDouble() const;

    // Strict readers; the modifiable forms serve the value while it is built.
    const std::string& getString() const;
    std::string& getString();
    const std::vector<std::int32_t>& getLongVector() const;
    std::vector<std::int32_t>& getLongVector();
    const std::vector<double>& getDoubleVector() const;
    std::vector<double>& getDoubleVector();
    const std::vector<std::string>& getStringVector() const;
    std::vector<std::string>& getStringVector();
    const BTI::CByteArray& getByteArray() const;
    BTI::CByteArray& getByteArray();
    bool& getBoolRef();
    std::int32_t& getLongRef();
    float& getFloatRef();

    // Each setter gives the value the setter's type, freeing what it held before.
    void setBool(bool value);
    void setLong(std::int32_t value);
    void setFloat(float value);
    void setFloat(double value);
    void setString(const std::string& value);
    void setString(const char* value);
    void setLongVector(const std::vector<std::int32_t>& value);
    void setDoubleVector(const std::vector<double>& value);
    void setStringVector(const std::vector<std::string>& value);
    void setByteArray(const BTI::CByteArray& value);
    // A deep copy of another value; nothing when it is this one.
    void assign(const CVariant& other);

    // The same object or both none: equal; one none or different types: not; both empty:
    // equal; bool, long, float, string by value; vectors and byte arrays only when the same
    // object.
    static bool isEqual(const CVariant* a, const CVariant* b);
    bool operator==(const CVariant& other) const { return isEqual(this, &other); }
    // As isEqual, with values of the same type compared as `as` (bool, long, float or string;
    // a value that cannot be read so is unequal); from type 5 on only the same object.
    static bool equals(const CVariant* a, const CVariant* b, std::uint32_t as);
    // False when either is none or cannot be read as `as`; bool, long, float and string only.
    static bool isLess(const CVariant* a, const CVariant* b, std::uint32_t as);
    static bool isGreater(const CVariant* a, const CVariant* b, std::uint32_t as);
    // A new value: long + long, float + float, string + string (joined); none when other is
    // empty. Any other type of this value is a failed check.
    MMU::CRcPtr<CVariant> add(const MMU::CRcPtr<CVariant>& other) const;

    // Appends the text form ("%hi ", "%li ", "%e ", quoted strings, Base64 byte arrays ...);
    // nothing for none or an empty value. Answers the target.
    static std::string& toString(const CVariant* value, std::string& target);

    // Declares the value as one mandatory attribute of its type under that name (a simple
    // attribute, a simple collection for the vectors); nothing for an empty value.
    void declareAttribute(SERI::ISerContext& context, const char* name);

private:
    void freeStorage();
    void checkType(EType type) const;
    template <class T>
    T& storage(EType type) const;

    std::uint16_t m_refCount = 0;
    EType m_type = Empty;
    union {
        bool m_bool;
        std::int32_t m_long;
        float m_float;
        void* m_storage = nullptr;
    };
};

// Reads and writes a value as the object "VARIANT": "VARIANT_TYPE" (unsigned 16 bit), then,
// for a value, "VARIANT_VALUE" in the form of its type. Reading needs an empty target and
// makes a new value of the type read; a type above 8 is bad format (state 3, an Error line
// on "PARI") and leaves the target empty.
class CVariant::CStreamer : public SERI::IComplexType {
public:
    explicit CStreamer(MMU::CRcPtr<CVariant>* target = nullptr) : m_target(target) {}

    void setTarget(MMU::CRcPtr<CVariant>* target) { m_target = target; }

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return "VARIANT"; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // The two fields in the context of the object being streamed (the item of a collection):
    // written from the target (type 0 for none), or read into it (a new value; none for
    // type 0) when input is given; the target must then be empty.
    void streamFields(SERI::ISerContext& context, SERI::IInputStreamer* input);

private:
    MMU::CRcPtr<CVariant>* m_target;
    SERI::IInputStreamer* m_input = nullptr;
    std::uint16_t m_type = 0;
    std::uint16_t m_objectId = 0;
};

}  // namespace PARI
