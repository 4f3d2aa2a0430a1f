/*
 * Carries a command's request and answer through the writer and the reader and handles the
 * failures common to the commands. A failure that may be repeated goes to the executor, a final
 * one to the client and then through finish to the executor. The failure callbacks first release
 * the writer, so that a repeated request finds it idle.
 */
#include "machine/ASL/CKmtCommand.h"

#include <atomic>

#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

namespace {
constexpr const char* kTimeoutText = "KMT-Command execution:  Uart Timeout";
std::atomic<bool> s_kmtFootAbsent{false};

std::int32_t lastFailureLevel()
{
    return s_kmtFootAbsent.load() ? TCSI::Level::Info : TCSI::Level::Error;
}
}  // namespace

void CKmtCommand::setFootAbsent(bool absent)
{
    s_kmtFootAbsent.store(absent);
}

bool CKmtCommand::isFootAbsent()
{
    return s_kmtFootAbsent.load();
}

void CKmtCommand::store(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    m_client = client;
    m_executor = executor;
}

void CKmtCommand::resetCounters()
{
    // The counts stay as they are in finish, so a command used again needs this first; with a
    // count still at 2 its first failure would be final.
    m_wrongAnswerCount = 0;
    m_timeoutCount = 0;
}

void CKmtCommand::onWrongAnswer(const std::string& label, std::int32_t character)
{
    m_reader->resetUartDevice();
    m_writer->notifyStreamSent();
    // Counts 0 and 1 go to the executor, the third wrong answer ends the command. Timeouts are
    // counted apart.
    if (m_wrongAnswerCount < 2) {
        if (m_executor != nullptr) m_executor->onCommandFailed(this, m_client);
        trace(TCSI::Level::Info, "KMT-Command execution command ", label, " failed. First character:", character);
        ++m_wrongAnswerCount;
        return;
    }
    if (m_client != nullptr) m_client->commandFailed();
    finish();
    trace(lastFailureLevel(), "KMT-Command execution command ", label, " failed. First character:", character);
}

void CKmtCommand::onAnswerTimeout()
{
    m_reader->resetUartDevice();
    m_writer->notifyStreamSent();
    if (m_timeoutCount < 2) {
        if (m_executor != nullptr) m_executor->onCommandTimeout(this, m_client);
        trace(TCSI::Level::Info, kTimeoutText);
        ++m_timeoutCount;
        return;
    }
    trace(lastFailureLevel(), kTimeoutText);
    if (m_client != nullptr) m_client->commandTimeout();
    finish();
}

void CKmtCommand::onStreamError(bool retrying)
{
    m_writer->notifyStreamSent();
    // The reader has already queued the reset and limits the retries by its own count, so neither
    // is done here.
    if (retrying) {
        if (m_executor != nullptr) m_executor->onCommandFailed(this, m_client);
        return;
    }
    reportFailed();
}

void CKmtCommand::finish()
{
    if (m_executor != nullptr) m_executor->onCommandExecuted(this);
}

void CKmtCommand::reportFailed()
{
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

void CKmtCommand::retry()
{
    m_writer->notifyStreamSent();
    if (m_executor != nullptr) m_executor->onCommandFailed(this, m_client);
}

void CKmtCommand::exchange(const std::uint8_t* request, std::int32_t requestLength, std::uint8_t* answer,
                           std::int32_t answerLength, std::int32_t timeoutMs, bool flush)
{
    // The order matters: reset, request, read. The read is queued without waiting for the send
    // confirmation, so its timeout also covers the sending.
    if (flush) m_reader->resetUartDevice();
    m_writer->write(request, requestLength, this);
    m_reader->read(answer, answerLength, this, timeoutMs);
}

bool CKmtCommand::isAlphanumeric(const char* text, std::int32_t count)
{
    if (text == nullptr || count <= 0) return false;
    // Fixed ASCII ranges keep the result independent of the locale. A terminator before count ends
    // the loop with false, so a shorter string is not read past its end.
    for (std::int32_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letterOrDigit) return false;
    }
    return true;
}

}  // namespace ASL
