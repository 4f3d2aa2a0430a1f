/*
 * Keeps a type code beside a union, and the code alone tells whether the union holds a number or a
 * pointer to owned storage. Setters therefore free the old content before they switch the type,
 * and the strict readers check the code before they cast. Copying goes through assign and the
 * setters, so storage is duplicated and never shared between two values. Comparison, add and the
 * text form build on the converting readers for scalars and the strict ones for the rest.
 */
#include "parameters/PARI/CVariant.h"

#include <cmath>

#include "framework/OSSI/IOSServiceMGR.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

QEL_DEFINE_POOL(CVariant, CVariant::kPoolSize);

namespace {

using LongItems = std::vector<std::int32_t>;
using DoubleItems = std::vector<double>;
using StringItems = std::vector<std::string>;

}  // namespace

CVariant::CVariant(bool value) : m_type(Bool)
{
    m_bool = value;
}

CVariant::CVariant(std::int32_t value) : m_type(Long)
{
    m_long = value;
}

CVariant::CVariant(float value) : m_type(Float)
{
    m_float = value;
}

CVariant::CVariant(const std::string& value) : m_type(String)
{
    m_storage = new std::string(value);
}

CVariant::CVariant(const char* value) : CVariant(std::string(value != nullptr ? value : ""))
{
}

CVariant::CVariant(std::vector<std::int32_t> value) : m_type(LongVector)
{
    m_storage = new LongItems(std::move(value));
}

CVariant::CVariant(std::vector<double> value) : m_type(DoubleVector)
{
    m_storage = new DoubleItems(std::move(value));
}

CVariant::CVariant(std::vector<std::string> value) : m_type(StringVector)
{
    m_storage = new StringItems(std::move(value));
}

CVariant::CVariant(BTI::CByteArray value) : m_type(ByteArray)
{
    auto* array = new BTI::CByteArray;
    // The size is read in a statement of its own because the order in which call arguments are
    // evaluated is not fixed, so it must not depend on whether release has already run.
    const std::uint16_t size = value.getSize();
    array->assign(value.release(), size);
    m_storage = array;
}

CVariant::CVariant(EType type) : m_type(type)
{
    switch (type) {
    case Empty:
    case Bool:
    case Long:
    case Float: break;
    case String: m_storage = new std::string; break;
    case LongVector: m_storage = new LongItems; break;
    case DoubleVector: m_storage = new DoubleItems; break;
    case StringVector: m_storage = new StringItems; break;
    case ByteArray: m_storage = new BTI::CByteArray; break;
    default: QEL_ASSERT(false);
    }
}

CVariant::CVariant(float number, EType type) : m_type(type)
{
    switch (type) {
    case Bool: m_bool = number != 0.0f; break;
    case Long: m_long = truncateToLong(number); break;
    case Float: m_float = number; break;
    default: QEL_ASSERT(false);
    }
}

CVariant::CVariant(const CVariant& other)
{
    // The members start from their default initialisers, empty and with a count of 0, so assign
    // has nothing to free and the other's count is not taken over.
    assign(other);
}

CVariant::~CVariant()
{
    freeStorage();
}

CVariant* CVariant::clone() const
{
    return new CVariant(*this);
}

void CVariant::addRef()
{
    OSSI::IOSServiceMGR::incrementCounter(&m_refCount);
}

void CVariant::release()
{
    // A new value starts at 0, so its first holder must call addRef before any release. The
    // returned count is tested, not the field, which another holder may have changed meanwhile.
    if (OSSI::IOSServiceMGR::decrementCounter(&m_refCount) == 0) delete this;
}

CVariant::Handle CVariant::toHandle(const CVariant* value)
{
    return getPool().indexOf(value);
}

CVariant* CVariant::fromHandle(Handle handle)
{
    return static_cast<CVariant*>(getPool().getBlock(handle));
}

void CVariant::freeStorage()
{
    // Deleting needs the real type, as a void pointer runs no destructor, so the type code must
    // still be the old one here. Scalars take the default branch because their union holds a
    // number, not a pointer.
    switch (m_type) {
    case String: delete static_cast<std::string*>(m_storage); break;
    case LongVector: delete static_cast<LongItems*>(m_storage); break;
    case DoubleVector: delete static_cast<DoubleItems*>(m_storage); break;
    case StringVector: delete static_cast<StringItems*>(m_storage); break;
    case ByteArray: delete static_cast<BTI::CByteArray*>(m_storage); break;
    default: break;
    }
    m_storage = nullptr;
    m_type = Empty;
}

void CVariant::checkType(EType type) const
{
    QEL_ASSERT(m_type == type);
}

template <class T>
T& CVariant::storage(EType type) const
{
    // The check has to come before the cast, since the void pointer itself carries no type. The
    // reference is modifiable even from a const value because constness covers the pointer and not
    // what it points to.
    checkType(type);
    QEL_ASSERT(m_storage != nullptr);
    return *static_cast<T*>(m_storage);
}

bool CVariant::getBool() const
{
    switch (m_type) {
    case Bool: return m_bool;
    case Long: return m_long != 0;
    // Any fraction counts as true: 0.4 gives true here, although getLong reads the same value as
    // 0.
    case Float: return m_float != 0.0f;
    default: QEL_ASSERT(false);
    }
}

std::int32_t CVariant::getLong() const
{
    switch (m_type) {
    case Bool: return m_bool ? 1 : 0;
    case Long: return m_long;
    case Float: return truncateToLong(m_float);
    default: QEL_ASSERT(false);
    }
}

std::int32_t CVariant::truncateToLong(double number)
{
    // NaN is sorted out first because it fails both comparisons below and would reach the cast,
    // which is undefined for NaN and for numbers outside the range. With the limits, 3e9 gives
    // 2147483647, while -2.9 passes them and gives -2.
    if (std::isnan(number)) return 0;
    if (number >= 2147483647.0) return INT32_MAX;
    if (number <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(number);
}

float CVariant::getFloat() const
{
    switch (m_type) {
    case Bool: return m_bool ? 1.0f : 0.0f;
    // A float holds whole numbers exactly only up to 16777216, so larger ones may be rounded:
    // 16777217 becomes 16777216.
    case Long: return static_cast<float>(m_long);
    case Float: return m_float;
    default: QEL_ASSERT(false);
    }
}

double CVariant::getDouble() const
{
    switch (m_type) {
    case Bool: return m_bool ? 1.0 : 0.0;
    case Long: return m_long;
    case Float: {
        // Cut to five decimals through a 64-bit integer: no overflow for any float that
        // fits one, and the float itself beyond that (it has no decimals there).
        const double scaled = static_cast<double>(m_float) * 100000.0;
        // The limit lies just below the largest 64-bit integer, about 9.22e18, so the cast that
        // follows stays in range; infinity and NaN leave here as well.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return m_float;
        // The cut removes the digits that widening a float brings in: 0.1f widens to
        // 0.10000000149, scales to 10000.000149, is cut to 10000 and returns 0.1. It does not
        // round, so 0.7f, stored as 0.69999998808, gives 0.69999.
        return static_cast<double>(static_cast<std::int64_t>(scaled)) / 100000.0;
    }
    default: QEL_ASSERT(false);
    }
}

const std::string& CVariant::getString() const
{
    return storage<std::string>(String);
}

std::string& CVariant::getString()
{
    return storage<std::string>(String);
}

const std::vector<std::int32_t>& CVariant::getLongVector() const
{
    return storage<LongItems>(LongVector);
}

std::vector<std::int32_t>& CVariant::getLongVector()
{
    return storage<LongItems>(LongVector);
}

const std::vector<double>& CVariant::getDoubleVector() const
{
    return storage<DoubleItems>(DoubleVector);
}

std::vector<double>& CVariant::getDoubleVector()
{
    return storage<DoubleItems>(DoubleVector);
}

const std::vector<std::string>& CVariant::getStringVector() const
{
    return storage<StringItems>(StringVector);
}

std::vector<std::string>& CVariant::getStringVector()
{
    return storage<StringItems>(StringVector);
}

const BTI::CByteArray& CVariant::getByteArray() const
{
    return storage<BTI::CByteArray>(ByteArray);
}

BTI::CByteArray& CVariant::getByteArray()
{
    return storage<BTI::CByteArray>(ByteArray);
}

bool& CVariant::getBoolRef()
{
    // No conversion here, unlike getBool: the caller writes straight into the union, so the type
    // must already match.
    checkType(Bool);
    return m_bool;
}

std::int32_t& CVariant::getLongRef()
{
    checkType(Long);
    return m_long;
}

float& CVariant::getFloatRef()
{
    checkType(Float);
    return m_float;
}

void CVariant::setBool(bool value)
{
    // Must come before the write below, which would overwrite the storage pointer in the union and
    // leak what it owned.
    freeStorage();
    m_type = Bool;
    m_bool = value;
}

void CVariant::setLong(std::int32_t value)
{
    freeStorage();
    m_type = Long;
    m_long = value;
}

void CVariant::setFloat(float value)
{
    freeStorage();
    m_type = Float;
    m_float = value;
}

void CVariant::setFloat(double value)
{
    setFloat(static_cast<float>(value));
}

void CVariant::setString(const std::string& value)
{
    // The copy is made before the old content is freed, so the argument may be this value's own
    // string, and an allocation that throws leaves the value as it was. The setters for vectors
    // and byte arrays keep the same order.
    auto* text = new std::string(value);
    freeStorage();
    m_type = String;
    m_storage = text;
}

void CVariant::setString(const char* value)
{
    setString(std::string(value != nullptr ? value : ""));
}

void CVariant::setLongVector(const std::vector<std::int32_t>& value)
{
    auto* items = new LongItems(value);
    freeStorage();
    m_type = LongVector;
    m_storage = items;
}

void CVariant::setDoubleVector(const std::vector<double>& value)
{
    auto* items = new DoubleItems(value);
    freeStorage();
    m_type = DoubleVector;
    m_storage = items;
}

void CVariant::setStringVector(const std::vector<std::string>& value)
{
    auto* items = new StringItems(value);
    freeStorage();
    m_type = StringVector;
    m_storage = items;
}

void CVariant::setByteArray(const BTI::CByteArray& value)
{
    auto* array = new BTI::CByteArray(value);
    freeStorage();
    m_type = ByteArray;
    m_storage = array;
}

void CVariant::assign(const CVariant& other)
{
    if (&other == this) return;
    // Only the union member named by the other's type may be read. The reference count of this
    // value stays, since its holders do not change.
    switch (other.m_type) {
    case Empty: freeStorage(); break;
    case Bool: setBool(other.m_bool); break;
    case Long: setLong(other.m_long); break;
    case Float: setFloat(other.m_float); break;
    case String: setString(other.getString()); break;
    case LongVector: setLongVector(other.getLongVector()); break;
    case DoubleVector: setDoubleVector(other.getDoubleVector()); break;
    case StringVector: setStringVector(other.getStringVector()); break;
    case ByteArray: setByteArray(other.getByteArray()); break;
    }
}

namespace {

// The comparison of two values as `as`: -1, 0 or 1, or 2 when they cannot be read so.
int compareAs(const CVariant& a, const CVariant& b, std::uint32_t as)
{
    // The result 2 matches none of the callers' tests for 0, -1 and 1, so values that cannot be
    // compared are neither equal, less nor greater. Both sides are converted first: 2.3 and 2.9
    // are equal as long, but less as float.
    switch (as) {
    case CVariant::Bool:
        if (!a.isScalar() || !b.isScalar()) return 2;
        return int(a.getBool()) - int(b.getBool());
    case CVariant::Long: {
        if (!a.isScalar() || !b.isScalar()) return 2;
        const std::int32_t x = a.getLong();
        const std::int32_t y = b.getLong();
        // Compared rather than subtracted, because the difference of two distant longs can
        // overflow.
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case CVariant::Float: {
        if (!a.isScalar() || !b.isScalar()) return 2;
        const float x = a.getFloat();
        const float y = b.getFloat();
        if (x < y) return -1;
        if (y < x) return 1;
        return x == y ? 0 : 2;  // NaN is neither
    }
    case CVariant::String: {
        if (!a.isString() || !b.isString()) return 2;
        const int order = a.getString().compare(b.getString());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    default: return 2;
    }
}

}  // namespace

bool CVariant::isEqual(const CVariant* a, const CVariant* b)
{
    // Settles two nulls and is the only way for vectors and byte arrays to be equal. It also makes
    // a float NaN equal to itself when both pointers name one object.
    if (a == b) return true;
    if (a == nullptr || b == nullptr || a->m_type != b->m_type) return false;
    if (a->m_type == Empty) return true;
    // Relies on the order of the type codes, where everything after String is a container.
    return a->m_type <= String && compareAs(*a, *b, a->m_type) == 0;
}

bool CVariant::equals(const CVariant* a, const CVariant* b, std::uint32_t as)
{
    if (a == b) return true;
    // The types must match even though the comparison converts: long 1 and float 1.0 are unequal
    // whatever type is asked for.
    if (a == nullptr || b == nullptr || a->m_type != b->m_type) return false;
    if (a->m_type == Empty) return true;
    return as <= String && compareAs(*a, *b, as) == 0;
}

bool CVariant::isLess(const CVariant* a, const CVariant* b, std::uint32_t as)
{
    // Mixed scalar types are allowed here, unlike in equals: long 1 is less than float 1.5 as
    // float, but not as long, where both read 1.
    return a != nullptr && b != nullptr && compareAs(*a, *b, as) == -1;
}

bool CVariant::isGreater(const CVariant* a, const CVariant* b, std::uint32_t as)
{
    return a != nullptr && b != nullptr && compareAs(*a, *b, as) == 1;
}

MMU::CRcPtr<CVariant> CVariant::add(const MMU::CRcPtr<CVariant>& other) const
{
    if (other.isNull()) return {};
    // This value's type decides and the other is converted to it: float 1.5 plus long 2 gives 3.5.
    // A string needs a string on the other side, as getString does not convert. The long sum is
    // formed unsigned because signed overflow is undefined; 2147483647 plus 1 becomes -2147483648.
    switch (m_type) {
    case Long:
        // Wraps as the 32-bit original does.
        return MMU::CRcPtr<CVariant>(new CVariant(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(m_long) + static_cast<std::uint32_t>(other->getLong()))));
    case Float: return MMU::CRcPtr<CVariant>(new CVariant(m_float + other->getFloat()));
    case String: return MMU::CRcPtr<CVariant>(new CVariant(getString() + other->getString()));
    default: QEL_ASSERT(false);
    }
}

std::string& CVariant::toString(const CVariant* value, std::string& target)
{
    if (value == nullptr) return target;
    SERI::CStringBufferWriter writer(target);
    switch (value->m_type) {
    case Empty: break;
    case Bool: writer.writeBool(value->m_bool); break;
    case Long: writer.writeLong(value->m_long); break;
    case Float: writer.writeFloat(value->m_float); break;
    case String: writer.writeString(value->getString()); break;
    case LongVector:
        // Items follow one another without a count or type code, so the text alone does not tell a
        // vector from several single values.
        for (std::int32_t item : value->getLongVector()) writer.writeLong(item);
        break;
    case DoubleVector:
        for (double item : value->getDoubleVector()) writer.writeDouble(item);
        break;
    case StringVector:
        for (const std::string& item : value->getStringVector()) writer.writeString(item);
        break;
    case ByteArray: writer.writeByteArray(value->getByteArray()); break;
    }
    // Comes before the return so that the caller finds the whole text in the target.
    writer.flush();
    return target;
}

void CVariant::declareAttribute(SERI::ISerContext& context, const char* name)
{
    // Only the content is declared, not the type code, and it is bound to the value's own field or
    // storage. The value must therefore have its final type before this call, which the
    // constructor taking a type provides.
    switch (m_type) {
    case Empty: break;
    case Bool: SERI::stream(context, name, m_bool); break;
    case Long: SERI::stream(context, name, m_long); break;
    case Float: SERI::stream(context, name, m_float); break;
    case String: SERI::stream(context, name, getString()); break;
    case LongVector: SERI::stream(context, name, getLongVector()); break;
    case DoubleVector: SERI::stream(context, name, getDoubleVector()); break;
    case StringVector: SERI::stream(context, name, getStringVector()); break;
    case ByteArray: SERI::stream(context, name, getByteArray()); break;
    }
}

}  // namespace PARI
