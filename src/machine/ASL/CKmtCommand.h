// The base of every sensor-foot command: one request written through the writer, one answer
// read through the reader, one verdict to the client. The command runner (the executor) runs
// it; the base owns the retry policy. A wrong answer or an answer time-out resets the UART and
// releases the writer; the command is sent again at most twice per kind (the two counted
// apart), traced at Info, and on the third the client hears commandFailed or commandTimeout,
// traced at Error (at Info while the foot counts as absent: a foot that is not plugged in
// fails every query, and the stitch regulation says that once). A UART stream error is
// retried as the reader decides. Every verdict ends with finish, which tells the executor
// that the command has ended.
#pragma once

#include <cstdint>
#include <string>

#include "machine/ASL/CKMTReader.h"
#include "machine/ASL/CKMTWriter.h"

namespace ASL {

class CKmtCommand;
class IKMTFootCB;

// The runner of commands as a command sees it.
class IKmtCommandExecutor {
public:
    virtual ~IKmtCommandExecutor() = default;
    virtual void onCommandExecuted(CKmtCommand* command) = 0;
    // The attempt failed or timed out: the command is run again with its counts kept.
    virtual void onCommandFailed(CKmtCommand* command, IKMTFootCB* client) = 0;
    virtual void onCommandTimeout(CKmtCommand* command, IKMTFootCB* client) = 0;
};

class CKmtCommand : public IKMTReaderCB, public IKMTWriterCB {
public:
    static constexpr std::uint8_t kAck = 0x06;
    static constexpr std::uint8_t kNak = 0x15;

    CKmtCommand(CKMTReader* reader, CKMTWriter* writer) : m_reader(reader), m_writer(writer) {}
    CKmtCommand() = default;

    // Parses the answer.
    void onAnswerReceived() override { parseAnswer(); }
    void onAnswerTimeout() override;
    void onStreamError(bool retry) override;
    // Stores client and executor and sends the request.
    virtual void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) = 0;
    virtual void onWrongAnswer(const std::string& label, std::int32_t character);
    virtual void finish();
    virtual void parseAnswer() {}

    CKMTReader* getReader() const { return m_reader; }
    CKMTWriter* getWriter() const { return m_writer; }
    IKMTFootCB* getClient() const { return m_client; }
    void setClient(IKMTFootCB* client) { m_client = client; }
    IKmtCommandExecutor* getExecutor() const { return m_executor; }
    void setExecutor(IKmtCommandExecutor* executor) { m_executor = executor; }
    // Both counts to 0: the runner calls it before the first attempt of a run.
    virtual void resetCounters();
    std::uint16_t getWrongAnswerCount() const { return m_wrongAnswerCount; }
    std::uint16_t getTimeoutCount() const { return m_timeoutCount; }

    // False for no text or a count of 0 or less; else whether each of the first count
    // characters is an ASCII letter or digit.
    static bool isAlphanumeric(const char* text, std::int32_t count);

    // While set, the last failure of a command is traced at Info instead of Error. The stitch
    // regulation sets it while the foot counts as absent; clear by default.
    static void setFootAbsent(bool absent);
    static bool isFootAbsent();

protected:
    void store(IKMTFootCB* client, IKmtCommandExecutor* executor);
    // Ends the command without a retry: the client's commandFailed, then finish.
    void reportFailed();
    // Releases the writer and lets the executor run the command again.
    void retry();
    // Writes the request with this command as the writer's callback and reads the answer
    // (length bytes per sensor; a null buffer leaves them in the sensor buffers) with this
    // command as the reader's callback; a flush resets the UART first.
    void exchange(const std::uint8_t* request, std::int32_t requestLength, std::uint8_t* answer,
                  std::int32_t answerLength, std::int32_t timeoutMs, bool flush);

    std::uint16_t m_wrongAnswerCount = 0;
    std::uint16_t m_timeoutCount = 0;
    CKMTReader* m_reader = nullptr;
    CKMTWriter* m_writer = nullptr;
    IKMTFootCB* m_client = nullptr;
    IKmtCommandExecutor* m_executor = nullptr;
};

}  // namespace ASL
