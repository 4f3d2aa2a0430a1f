/*
 * Streams the record's attributes in a fixed order, with one method serving both reading and
 * writing, and passes the nested parts by reference so that the linked objects are worked on
 * directly.
 */
#include "machine/ASL/CAslConfigurations.h"

#include "framework/TCSI/Assertion.h"
#include "machine/ASL/KmtQueries.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

void CAslConfigurations::serialize(SERI::ISerContext& c)
{
    QEL_ASSERT(m_resolutionX != nullptr && m_resolutionY != nullptr);
    QEL_ASSERT(m_sensorData != nullptr && m_sewWithKmt != nullptr && m_testKmtSensor != nullptr);
    SERI::stream(c, "KMT_RESOLUTION_RETRY_MAX", m_resolutionRetryMax);
    // Must follow the streaming of the limit: if a load brings 5, the queries get 5 and not the 2
    // held before.
    m_resolutionX->setRetryMax(m_resolutionRetryMax);
    m_resolutionY->setRetryMax(m_resolutionRetryMax);
    SERI::stream(c, "ON_STREAM_ERROR_RETRY_COUNTER_MAX", m_onStreamErrorRetryCounterMax);
    SERI::stream(c, "KMT_Stitch_Length_Min", m_stitchLengthMin);
    SERI::stream(c, "KMT_Stitch_Length_Max", m_stitchLengthMax);
    SERI::stream(c, "KMT_FOOT_STITCH_WITH", m_footStitchWith);
    SERI::stream(c, "MsgCheckKmtFoot", m_msgCheckKmtFoot);
    SERI::stream(c, "MsgKmtFootUpdateFailed", m_msgKmtFootUpdateFailed);
    SERI::stream(c, "MsgRemoveFoot", m_msgRemoveFoot);
    SERI::stream(c, "KMTCalculationConfiguration", *m_sensorData);
    SERI::stream(c, "SEW_WITH_KMT", *m_sewWithKmt);
    SERI::stream(c, "KMTSensorTest", *m_testKmtSensor);
}

}  // namespace ASL
