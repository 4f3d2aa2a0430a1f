/*
 * Builds the requests of the sensor foot's commands and judges the answers. execute stores client
 * and executor, takes the bytes from the virtual request and hands them to exchange; parseAnswer
 * then checks what was received and either reports and finishes or, in most commands, passes the
 * offending byte to onWrongAnswer. The ACK commands share one parser and differ in letter,
 * time-out and request, while commands with data parse for themselves. The static request buffers
 * hold one value for all instances of a class, so the latest setter call decides what the next
 * execution sends.
 */
#include "machine/ASL/KmtCommands.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CPage.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/KmtAnswers.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

// --- request commands -------------------------------------------------------------------------

CKmtRequestCommand::CKmtRequestCommand(CKMTReader* reader, CKMTWriter* writer, char letter, CExchange exchange)
    : CKmtCommand(reader, writer), m_letter(static_cast<std::uint8_t>(letter)), m_exchange(exchange)
{
}

const std::uint8_t* CKmtRequestCommand::request(std::int32_t& length)
{
    length = 1;
    return &m_letter;
}

void CKmtRequestCommand::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    std::int32_t length = 0;
    const std::uint8_t* bytes = request(length);
    // Clearing first keeps bytes of the previous execution from passing for a new answer.
    // Per-sensor commands hand over no buffer below; their parsers read the reader's sensor
    // buffers instead.
    m_answer.fill(0);
    exchange(bytes, length, m_exchange.perSensor ? nullptr : m_answer.data(), m_exchange.answerLength,
             m_exchange.timeoutMs, m_exchange.flush);
}

void CKmtRequestCommand::reportDone()
{
    // The report is optional, finish is not: without a client the command still ends.
    if (m_client != nullptr) m_client->commandDone();
    finish();
}

CKmtAckCommand::CKmtAckCommand(CKMTReader* reader, CKMTWriter* writer, const char* label, char letter,
                               std::int32_t timeoutMs, bool flush)
    : CKmtRequestCommand(reader, writer, letter, {1, timeoutMs, flush, false}), m_label(label)
{
}

void CKmtAckCommand::parseAnswer()
{
    if (m_answer[0] == kAck) {
        reportDone();
    } else {
        onWrongAnswer(m_label, m_answer[0]);
    }
}

CStartBootloaderMode::CStartBootloaderMode(CKMTReader* reader, CKMTWriter* writer)
    : CKmtAckCommand(reader, writer, "CStartBootloaderMode", 'P', 100)
{
}

CPageWrite::CPageWrite(CKMTReader* reader, CKMTWriter* writer) : CKmtAckCommand(reader, writer, "CPageWrite", 'm', 600) {}

CStartApplication::CStartApplication(CKMTReader* reader, CKMTWriter* writer)
    : CKmtAckCommand(reader, writer, "CStartApplication", 'Z', 500)
{
}

std::array<std::uint8_t, 3> CSetAddress::s_request{0x40, 0, 0};

CSetAddress::CSetAddress(CKMTReader* reader, CKMTWriter* writer)
    : CKmtAckCommand(reader, writer, "CSetAddress", 0x40, 100, true)
{
}

void CSetAddress::setAddress(std::uint32_t address)
{
    // Bits above 15 are dropped: 0x1234 gives 0x40, 0x12, 0x34, and 0x12345 gives 0x40, 0x23,
    // 0x45.
    s_request = {0x40, static_cast<std::uint8_t>((address >> 8) & 0xFF), static_cast<std::uint8_t>(address & 0xFF)};
}

const std::uint8_t* CSetAddress::request(std::int32_t& length)
{
    length = static_cast<std::int32_t>(s_request.size());
    return s_request.data();
}

std::array<std::uint8_t, 2> CSetLed::s_request{'l', 0};

CSetLed::CSetLed(CKMTReader* reader, CKMTWriter* writer) : CKmtAckCommand(reader, writer, "CSetLed", 'l', 100) {}

void CSetLed::setLed(bool on)
{
    s_request = {'l', static_cast<std::uint8_t>(on ? 1 : 0)};
}

const std::uint8_t* CSetLed::request(std::int32_t& length)
{
    length = static_cast<std::int32_t>(s_request.size());
    return s_request.data();
}

std::array<std::uint8_t, 1> CCommand::s_request{0};

// The letter 0 given to the base is not what gets sent, since request returns the code set by
// setCommand.
CCommand::CCommand(CKMTReader* reader, CKMTWriter* writer) : CKmtAckCommand(reader, writer, "CCommand", 0, 500) {}

void CCommand::setCommand(char code)
{
    s_request = {static_cast<std::uint8_t>(code)};
}

const std::uint8_t* CCommand::request(std::int32_t& length)
{
    length = 1;
    return s_request.data();
}

// --- answers with data ------------------------------------------------------------------------

CGetLed::CGetLed(CKMTReader* reader, CKMTWriter* writer) : CKmtRequestCommand(reader, writer, 'L', {2, 100, false, false})
{
}

void CGetLed::parseAnswer()
{
    if (m_answer[0] != 'L') {
        onWrongAnswer("CGetLed", m_answer[0]);
    } else if (m_answer[1] > 1) {
        // The data byte is checked as well, so that ledIsOn gets 0 or 1 and nothing else; this
        // wrong answer carries the data byte, not the letter.
        onWrongAnswer("CGetLed wrong data: ", m_answer[1]);
    } else {
        if (m_client != nullptr) m_client->ledIsOn(m_answer[1]);
        finish();
    }
}

CGetSurfaceQuality::CGetSurfaceQuality(CKMTReader* reader, CKMTWriter* writer)
    : CKmtRequestCommand(reader, writer, 'Q', {2, 100, false, false})
{
}

void CGetSurfaceQuality::parseAnswer()
{
    // The letter alone is checked; the second byte stays in m_answer, where getAnswer gives access
    // to it.
    if (m_answer[0] == 'Q') {
        finish();
    } else {
        onWrongAnswer("CGetSurfaceQuality", m_answer[0]);
    }
}

CGetPageSize::CGetPageSize(CKMTReader* reader, CKMTWriter* writer)
    : CKmtRequestCommand(reader, writer, 'S', {2, 100, false, false})
{
}

void CGetPageSize::parseAnswer()
{
    // The upper limit of 128 words equals the 256 bytes that CFillBuffer accepts as its largest
    // page.
    if (m_answer[0] != 'S') {
        onWrongAnswer("CGetPageSize", m_answer[0]);
    } else if (m_answer[1] == 0 || m_answer[1] > kMaxPageSizeWords) {
        onWrongAnswer("CGetPageSize wrong data: ", m_answer[1]);
    } else {
        if (m_client != nullptr) m_client->pageSizeIs(m_answer[1]);
        finish();
    }
}

CReadProgrammMemory::CReadProgrammMemory(CKMTReader* reader, CKMTWriter* writer)
    : CKmtRequestCommand(reader, writer, 'R', {2, 100, false, false})
{
}

void CReadProgrammMemory::parseAnswer()
{
    // The range test comes first because the comparison reads two page bytes. With offset 10,
    // answer byte 0 is compared with page byte 11 and answer byte 1 with page byte 10; in a page
    // of 5 bytes offset 4 is refused, as byte 5 lies past the end.
    const bool inPage = m_page != nullptr && m_offset >= 0 && m_offset + 1 < m_page->getSize();
    if (inPage && m_answer[0] == m_page->getByte(m_offset + 1) && m_answer[1] == m_page->getByte(m_offset)) {
        if (m_client != nullptr) m_client->commandDone();
    } else {
        trace(TCSI::Level::Error, "KMT-Command execution command CReadProgrammMemory failed. First character:",
              static_cast<std::int32_t>(m_answer[0]));
        // A mismatch bypasses onWrongAnswer and with it the retry, so the UART reset and the
        // stream notice are done here.
        m_reader->resetUartDevice();
        m_writer->notifyStreamSent();
        if (m_client != nullptr) m_client->commandFailed();
    }
    finish();
}

CFillBuffer::CFillBuffer(CKMTReader* reader, CKMTWriter* writer)
    : CKmtRequestCommand(reader, writer, 'M', {5, 2000, false, false})
{
}

void CFillBuffer::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    // A missing page counts as size 0 and fails the same test. Passing it means that request has a
    // page to read and that the data fits m_request, which holds 2 + 256 bytes.
    const std::int32_t size = m_page != nullptr ? m_page->getSize() : 0;
    if (size < 1 || size > kMaxPageBytes) {
        // The base execute is not reached on this path, so client and executor must be stored here
        // before the failure is reported.
        store(client, executor);
        trace(TCSI::Level::Error, "CFillBuffer: no page of 1 to 256 bytes to send, size ", size);
        reportFailed();
        return;
    }
    // Rounds down: 255 bytes give 127 words, hence a request of 2 + 254 = 256 bytes.
    m_words = size / 2;
    CKmtRequestCommand::execute(client, executor);
}

const std::uint8_t* CFillBuffer::request(std::int32_t& length)
{
    m_request[0] = 'M';
    m_request[1] = static_cast<std::uint8_t>(m_words);
    for (std::int32_t i = 0; i < 2 * m_words; ++i) m_request[static_cast<std::size_t>(2 + i)] = m_page->getByte(i);
    length = 2 * m_words + 2;
    return m_request.data();
}

void CFillBuffer::parseAnswer()
{
    // This answer has no letter; its first byte is the count. For 128 words at word address 256
    // the bytes 0x80, 0x01, 0x00, 0x01, 0x80 are accepted: count 128, start 256, end 384.
    const kmt::CFillAnswer answer = kmt::readFillAnswer(m_answer.data());
    if (answer.count == m_words && answer.start == m_page->getWordAddress() && answer.end == answer.start + m_words) {
        reportDone();
    } else {
        onWrongAnswer("CFillBuffer", m_answer[0]);
    }
}

void CFillBuffer::onWrongAnswer(const std::string&, std::int32_t)
{
    m_reader->resetUartDevice();
    m_writer->notifyStreamSent();
    reportFailed();
}

void CFillBuffer::onStreamError(bool)
{
    // The retry flag is ignored and, unlike in onWrongAnswer, the UART device is not reset here.
    m_writer->notifyStreamSent();
    reportFailed();
}

CGetXYData::CGetXYData(CKMTReader* reader, CKMTWriter* writer)
    : CKmtRequestCommand(reader, writer, 'Z', {5, 100, false, true})
{
}

void CGetXYData::parseAnswer()
{
    std::int32_t values[2][2] = {};
    bool seen = false;
    // At most two sensors are read, to match the values array; one without a buffer or with
    // another letter keeps 0, 0.
    for (std::int32_t i = 0; i < std::min(m_reader->getSensorCount(), 2); ++i) {
        const std::uint8_t* record = m_reader->getSensorBuffer(i);
        if (record == nullptr || record[0] != 'Z') continue;
        seen = true;
        if (m_firstAnswerSeen) {
            values[i][0] = kmt::readInt16(record + 1);
            values[i][1] = kmt::readInt16(record + 3);
        } else {
            // Set inside the loop, so just one sensor is held at zero. With sensor 0 at (3, -2)
            // and sensor 1 at (5, 7), the first execution reports (0, 0, 0, 0) and then (0, 0, 5,
            // 7); the next one decodes both.
            m_firstAnswerSeen = true;
            if (m_client != nullptr) m_client->xyDataIs(0, 0, 0, 0);
        }
    }
    if (!seen) {
        onWrongAnswer("CGetXYData", 0);
        return;
    }
    if (m_client != nullptr) m_client->xyDataIs(values[0][0], values[0][1], values[1][0], values[1][1]);
    finish();
}

CStartMeasurement::CStartMeasurement(CKMTReader* reader, CKMTWriter* writer)
    : CKmtRequestCommand(reader, writer, '1', {3, 400, true, false})
{
}

void CStartMeasurement::parseAnswer()
{
    reportDone();
}

// --- stop measurement -------------------------------------------------------------------------

struct CStopMeasurement::CChart : OXF::OMChartOf<CStopMeasurement, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kWorking, kRoot}, {kTerminationPrepared, kRoot}};
    // Check results are parsed in kWorking without leaving it. The table has no transition out of
    // kTerminationPrepared, so an answer event that arrives after the terminate request is not
    // parsed.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source   trigger                           guard  actions          target
        {kWorking,  evASLCheckResult::eventId,        {},    &S::parseAnswer, OXF::OMStay},
        {kWorking,  evASLDoPrepareTerminate::eventId, {},    {},              kTerminationPrepared},
    };
};

CStopMeasurement::CStopMeasurement(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : TAslReactive(thread), CKmtRequestCommand(reader, writer, '0', {1, 100, true, false})
{
    // Parsing runs from the chart's events, so the command needs a thread of its own kind: neither
    // null nor the main thread.
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CStopMeasurement::~CStopMeasurement() = default;

void CStopMeasurement::onAnswerReceived()
{
    // Posts an event instead of parsing here; the chart calls parseAnswer when it handles the
    // event in kWorking.
    sendOrFail(new evASLCheckResult);
}

void CStopMeasurement::parseAnswer()
{
    reportDone();
}

}  // namespace ASL
