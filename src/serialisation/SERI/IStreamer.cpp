/*
 * Implements what streamers share in both directions. Each structural operation tests the state
 * and then dispatches to the read or write that the concrete streamer supplies, so after a failure
 * later operations do nothing and callers need not check every step. References met on the way are
 * collected in a list, and streamReferences works through their objects afterwards. The remaining
 * helpers guard concrete readers and writers against damaged input and record failures in the
 * state.
 */
#include "serialisation/SERI/IStreamer.h"

#include <climits>
#include <cmath>

#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CStreamingError.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/IReference.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

// Shared by both directions so that they invert each other; dividing a 32-bit count by this power
// of two is exact in a double.
constexpr double kFixedPointUnits = 2048.0;

}  // namespace

IStreamer::~IStreamer() = default;

void IStreamer::addReference(IReference* reference)
{
    // The list holds bare pointers, which streamReferences later dereferences.
    if (CReferenceList* list = getReferences()) list->push_back(reference);
}

std::int32_t IStreamer::getState()
{
    return m_state;
}

IStreamer::CReferenceList* IStreamer::getReferences()
{
    return nullptr;
}

// Output side

IStreamer& IOutputStreamer::streamSerializable(ISerializable& object)
{
    if (isGood()) writeSerializable(object);
    return *this;
}

void IOutputStreamer::streamComplexAttribute(CComplexAttribute& attribute)
{
    if (isGood()) writeComplexAttribute(attribute);
}

void IOutputStreamer::streamCollection(ICollectionAttribute& collection)
{
    if (isGood()) writeCollection(collection);
}

void IOutputStreamer::streamComplexType(IComplexType& object)
{
    if (isGood()) writeComplexType(object);
}

void IOutputStreamer::streamSimpleAttribute(ISimpleAttribute& attribute)
{
    if (isGood()) writeSimpleAttribute(attribute);
}

void IOutputStreamer::streamReferences()
{
    CReferenceList* list = getReferences();
    if (list == nullptr) return;
    // By index: streaming a target may append further references.
    for (std::size_t i = 0; i < list->size() && isGood(); ++i) {
        // A reference that holds no object is passed over and nothing is written for it.
        if (IComplexType* target = (*list)[i]->getObject()) streamComplexType(*target);
    }
}

void IOutputStreamer::setCurrentPos(int) {}

IOutputStreamer& IOutputStreamer::writeFixedPoint(CFixedPoint value)
{
    // A raw value of 3072 is written as 1.5.
    return writeDouble(value.raw / kFixedPointUnits);
}

void IOutputStreamer::checkWriter(BTI::ITypedWriter& writer)
{
    // Returning when the state is already bad also keeps the state of an earlier failure of
    // another kind.
    if (writer.isOK() || !isGood()) return;
    setState(kStateReadWriteError);
    CStreamingError::readWriteError(writer.getCurrentPos(), nullptr);
}

IOutputStreamer& IOutputStreamer::writeSerializable(ISerializable& object)
{
    return object.writeTo(*this);
}

// Input side

IStreamer& IInputStreamer::streamSerializable(ISerializable& object)
{
    if (isGood()) readSerializable(object);
    return *this;
}

void IInputStreamer::streamComplexAttribute(CComplexAttribute& attribute)
{
    if (isGood()) readComplexAttribute(attribute);
}

void IInputStreamer::streamCollection(ICollectionAttribute& collection)
{
    if (isGood()) readCollection(collection);
}

void IInputStreamer::streamComplexType(IComplexType& object)
{
    if (isGood()) readComplexType(object);
}

void IInputStreamer::streamSimpleAttribute(ISimpleAttribute& attribute)
{
    if (isGood()) readSimpleAttribute(attribute);
}

void IInputStreamer::streamReferences()
{
    CReferenceList* list = getReferences();
    if (list == nullptr) return;
    // The size is tested again on each pass, so references appended while a target is read are
    // handled by the same loop.
    for (std::size_t i = 0; i < list->size() && isGood(); ++i) {
        IReference* reference = (*list)[i];
        IComplexType* target = reference->getObjectForReading();
        if (target != nullptr) streamComplexType(*target);
        // Runs after the read because IReference::setObject copies the id the object has at that
        // moment. It also runs when the read failed, so an object obtained for reading still
        // reaches its reference.
        reference->setObject(target);
    }
}

void IInputStreamer::setCurrentPos(int) {}

IInputStreamer& IInputStreamer::readFixedPoint(CFixedPoint& value)
{
    double number = 0.0;
    readDouble(number);
    // Values outside the 32-bit range (only from damaged input) are clamped.
    const double units = std::trunc(number * kFixedPointUnits);
    // NaN has to be caught first: it fails both range comparisons and would reach the cast, where
    // its conversion is undefined.
    if (std::isnan(units)) {
        value.raw = 0;
    } else if (units >= double(INT32_MAX)) {
        value.raw = INT32_MAX;
    } else if (units <= double(INT32_MIN)) {
        value.raw = INT32_MIN;
    } else {
        // The value is whole and in range here: 1.5 gives 3072, while -0.0003 gives -0.6144,
        // truncated to 0.
        value.raw = static_cast<std::int32_t>(units);
    }
    return *this;
}

bool IInputStreamer::readNestedObject(CComplexAttribute& attribute, const std::string& typeName)
{
    if (typeName == "NULL") {
        if (!attribute.hasFactory()) return false;
        attribute.setNull();
        return true;
    }
    // The depth is tested before createObject, so nothing is created at the limit: the 64th level
    // is entered with m_nesting at 63, and the 65th is refused. Without the bound, deeply nested
    // input could exhaust the stack.
    if (m_nesting >= kMaxNesting || attribute.createObject(typeName) == nullptr) return false;
    // readFrom can come back to this method for the object's own attributes. The counter is
    // lowered afterwards, so objects side by side do not add up as depth.
    ++m_nesting;
    attribute.readFrom(*this);
    --m_nesting;
    // True says only that the name fitted; a failure inside the read shows in the stream state.
    return true;
}

bool IInputStreamer::countFits(std::int32_t count, BTI::ITypedReader& reader)
{
    // A negative number of bytes left sets no upper bound, and then only the sign of count is
    // checked. With 10 left, a count of 10 passes and 11 is refused.
    const std::int32_t left = reader.getBytesLeft();
    return count >= 0 && (left < 0 || count <= left);
}

void IInputStreamer::failExhausted(const char* text, const char* name)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, text, name);
    setState(kStateReadWriteError);
}

void IInputStreamer::failRead(const char* name)
{
    // A bad format recorded earlier is not turned into a read/write error.
    if (!isGood()) return;
    setState(kStateReadWriteError);
    CStreamingError::readWriteError(getCurrentPos(), name);
}

void IInputStreamer::failFormat(const char* name)
{
    // Set without testing the state, so a bad format replaces an earlier read/write error.
    setState(kStateBadFormat);
    CStreamingError::badFormat(getCurrentPos(), name);
}

void IInputStreamer::takeString(std::string&& text, std::string& value)
{
    // A text of 65535 bytes is still taken; 65536 is refused.
    if (text.size() <= kMaxStringLength) {
        value = std::move(text);
        return;
    }
    setState(kStateBadFormat);
    QEL_TRACE(SERI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "a string of ",
              static_cast<std::uint32_t>(text.size()), " bytes is refused: strings hold at most ",
              static_cast<std::uint32_t>(kMaxStringLength));
}

IInputStreamer& IInputStreamer::readSerializable(ISerializable& object)
{
    return object.readFrom(*this);
}

}  // namespace SERI
