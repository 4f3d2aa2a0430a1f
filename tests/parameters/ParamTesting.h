// The fixture of the parameter tests: the OS service (the counts go through it), a collector of
// trace lines, and a check that every test gives back the values, parameters and
// additional-data records it took from their pools. Plus the streams of the three forms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/TCSI/ITraceController.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CParameterAdditionalData.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "support/ObjectStreamTesting.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"
#include "support/TraceTestSupport.h"
#include "support/XmlenvTesting.h"

namespace param_testing {

using Refs = SERI::IStreamer::CReferenceList;

inline std::string toBinary(SERI::IComplexType& object, Refs* refs = nullptr)
{
    return testing_support::streamedObject<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(object, refs);
}
inline int fromBinary(const std::string& bytes, SERI::IComplexType& object, Refs* refs = nullptr)
{
    return testing_support::readObject<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, object, refs);
}
inline std::string toObjectXml(SERI::IComplexType& object, Refs* refs = nullptr)
{
    return testing_support::streamedObject<SERI::CStringBufferWriter, SERI::CObj2XMLStreamer>(object, refs);
}
inline int fromObjectXml(const std::string& text, SERI::IComplexType& object, Refs* refs = nullptr)
{
    return testing_support::readObject<SERI::CStringBufferReader, SERI::CXML2ObjStreamer>(text, object, refs);
}
using testing_support::fromXmlenvDocument;
using testing_support::toXmlenvDocument;

// Lines joined with CR LF after each.
inline std::string lines(const std::vector<std::string>& texts)
{
    // Each text gets its own line end, the last one too: {"a", "b"} gives "a\r\nb\r\n", and an
    // empty list gives an empty string. An expected text built with this must therefore not add a
    // final line end itself.
    std::string out;
    for (const auto& text : texts) out += text + "\r\n";
    return out;
}

// The counts are taken when the fixture is constructed and compared when it is destroyed. By then
// TearDown has run and the members of derived fixtures are gone, so a parameter or value held in
// such a member has already been released and is not reported as left behind.
class ParamTest : public testing::Test {
protected:
    ParamTest()
    {
        // The members are constructed before this body runs, so the service and the collector
        // already exist when the first count is read and the collector's address is handed out.
        TCSI::setTraceController(&traces);
        m_values = PARI::CVariant::getPool().getUsedCount();
        m_parameters = PARI::CParameter::getPool().getUsedCount();
        m_additional = PARI::CParameterAdditionalData::getPool().getUsedCount();
    }
    ~ParamTest() override
    {
        // The comparison is with the count at the start, not with zero: values that something
        // outside the test held before it do no harm. With 3 in use at the start, 4 at the end
        // fails, and so does 2.
        EXPECT_EQ(PARI::CVariant::getPool().getUsedCount(), m_values) << "values left behind";
        EXPECT_EQ(PARI::CParameter::getPool().getUsedCount(), m_parameters) << "parameters left behind";
        EXPECT_EQ(PARI::CParameterAdditionalData::getPool().getUsedCount(), m_additional)
            << "additional data left behind";
        // The controller holds a plain pointer to a member that is destroyed right after this
        // body, so it has to be cleared here, while the collector still exists.
        TCSI::setTraceController(nullptr);
    }

    // A new parameter of the id holding the DEFAULT value.
    static MMU::CRcPtr<PARI::CParameter> parameter(std::int32_t id, PARI::CVariant* defaultValue = nullptr,
                                                   PARI::CVariant* min = nullptr, PARI::CVariant* max = nullptr)
    {
        return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, defaultValue, min, max));
    }

    // The declaration order matters: the service is constructed before the collector and destroyed
    // after it, so it outlives whatever the collector does in its own destructor.
    ScopedOSService service;
    testing_support::TraceLineCollector traces;

private:
    std::uint32_t m_values = 0;
    std::uint32_t m_parameters = 0;
    std::uint32_t m_additional = 0;
};

}  // namespace param_testing
