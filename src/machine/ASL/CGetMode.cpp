/*
 * Asks the foot for its mode and turns the first answer byte of each sensor into an installed
 * state and one combined mode for the client. The normal answer and the last time-out both end in
 * parseAnswer, which hands each record it gets to setSensorInstalled. That method fills the
 * reactivation list, and a later execute takes the front entry to switch a sensor on again.
 * resetCounters has to precede execute for the call to count as a new run.
 */
#include "machine/ASL/CGetMode.h"

#include <algorithm>
#include <utility>

#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/KmtAnswers.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace ASL {

namespace {

constexpr std::uint8_t kRequest = 'J';
constexpr std::int32_t kServiceRunMode = 2;

void traceMode(std::int32_t index, std::uint8_t mode)
{
    switch (mode) {
    case 'p': trace(TCSI::Level::Info, "*** KMT(", index, ") Bootloader Mode p"); break;
    case 'a': trace(TCSI::Level::Info, "*** KMT(", index, ") Application Mode a"); break;
    case 'c': trace(TCSI::Level::Info, "*** KMT(", index, ") Configuration Mode c"); break;
    default:
        trace(TCSI::Level::Info, "*** KMT(", index, ") undefined Mode Result: ", static_cast<std::int32_t>(mode));
        break;
    }
}

// Compares with the last parameter message, so an unchanged state is not sent again at each query.
// No message yet, no value or a value that is not Bool counts as not announced.
bool isAnnounced(std::int32_t parameter, bool installed)
{
    MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(parameter);
    if (last.isNull()) return false;
    const PARI::CVariant* value = last->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->getType() == PARI::CVariant::Bool && value->getBool() == installed;
}

}  // namespace

std::int32_t CGetMode::s_runs = 0;
std::int32_t CGetMode::s_misses[2] = {0, 0};

CGetMode::CGetMode(CKMTReader* reader, CKMTWriter* writer, CKmtVersions* versions)
    : CKmtCommand(reader, writer),
      MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver(NotSubscribed{}),
      m_versions(versions)
{
    for (std::int32_t i = 0; i < std::min(reader->getSensorCount(), 2); ++i) setSensorInstalled(i, true);
    // Comes last because the receiver base is built before m_reactivation: subscribed earlier, a
    // mode message could reach the list before it exists.
    subscribe();
}

void CGetMode::resetClassCounters()
{
    s_runs = 0;
    s_misses[0] = s_misses[1] = 0;
}

void CGetMode::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    const bool newRun = std::exchange(m_newRun, false);
    // Only new runs count; a repeat without resetCounters leaves s_runs alone. With a sensor
    // listed, run 1 gives 1 and does nothing, run 2 gives 2, switches it on and returns to 0.
    if (newRun && ++s_runs > 1 && !m_reactivation.empty()) {
        const std::int32_t index = m_reactivation.front();
        m_reader->enableSensor(index);
        trace(TCSI::Level::Info, "CGetMode::execute try to reactivate sensor(idx): ", index);
        // If the sensor again gives no known mode, setSensorInstalled appends it at the back, so
        // two listed sensors take turns.
        m_reactivation.erase(m_reactivation.begin());
        s_runs = 0;
    }
    exchange(&kRequest, 1, nullptr, 1, CKMTReader::kDefaultTimeoutMs, true);
}

void CGetMode::resetCounters()
{
    CKmtCommand::resetCounters();
    m_newRun = true;
}

void CGetMode::parseAnswer()
{
    char combined = 'u';
    bool answered = false;
    for (std::int32_t i = 0; i < std::min(m_reader->getSensorCount(), 2); ++i) {
        const std::uint8_t* record = m_reader->getSensorBuffer(i);
        // A sensor without a record is skipped: it counts no miss and does not affect the combined
        // mode.
        if (record == nullptr) continue;
        answered = true;
        const std::uint8_t mode = record[0];
        traceMode(i, mode);
        setSensorInstalled(i, kmt::isKnownMode(mode));
        combined = kmt::combineMode(combined, mode);
    }
    if (!answered) {
        onWrongAnswer("CGetMode", static_cast<unsigned char>(combined));
        return;
    }
    if (m_client != nullptr) m_client->modeIs(combined);
    finish();
}

void CGetMode::onAnswerTimeout()
{
    m_writer->notifyStreamSent();
    // Counts 0 and 1 go to the executor; at 2 the records are parsed as they stand, so one
    // answering sensor is enough to report a mode.
    if (m_timeoutCount < 2) {
        if (m_executor != nullptr) m_executor->onCommandTimeout(this, m_client);
        ++m_timeoutCount;
        return;
    }
    parseAnswer();
}

void CGetMode::setSensorInstalled(std::int32_t index, bool installed)
{
    const std::int32_t parameter = index == 0 ? kSensor1Installed : kSensor2Installed;
    if (!isAnnounced(parameter, installed)) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
            MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(parameter, new PARI::CVariant(installed))));
        // Tied to the change of state, so further misses of an absent sensor do not clear its
        // versions again.
        if (!installed && m_versions != nullptr) m_versions->clear(index);
    }
    if (installed) {
        unlist(index);
        return;
    }
    // Done before the exemptions below, so a miss that is not counted still leads to a later
    // retry.
    m_reader->disableSensor(index);
    list(index);
    // A sensor of a foot that counts as absent (unplugged) is no fault of the sensor: it is
    // retried without counting, as in the service mode.
    if (isServiceMode() || isFootAbsent()) return;
    std::int32_t& misses = s_misses[index == 0 ? 0 : 1];
    if (++misses < kMissesUntilMessage) return;
    UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(std::int32_t{1}, std::string(index == 0 ? "htm://m27.htm" : "htm://m28.htm"));
    trace(TCSI::Level::Error, index == 0 ? "Left KMT-Sensor does not work" : "Right KMT-Sensor does not work");
    // Off the list and disabled, the sensor is no longer picked by execute until something lists
    // it again.
    unlist(index);
    misses = 0;
}

bool CGetMode::isServiceMode()
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    return runMode == kServiceRunMode;
}

void CGetMode::receive(const MACI::CMsgMACSystemModeChanged& message)
{
    if (message.getRunMode() != kServiceRunMode) return;
    for (std::int32_t i = 0; i < std::min(m_reader->getSensorCount(), 2); ++i) list(i);
}

void CGetMode::list(std::int32_t index)
{
    // An index already listed keeps its place, which keeps the oldest entry in front.
    if (std::find(m_reactivation.begin(), m_reactivation.end(), index) == m_reactivation.end()) {
        m_reactivation.push_back(index);
    }
}

void CGetMode::unlist(std::int32_t index)
{
    m_reactivation.erase(std::remove(m_reactivation.begin(), m_reactivation.end(), index), m_reactivation.end());
}

}  // namespace ASL
