// The single-character command set of the sensor foot. Each command writes its request to
// every active sensor and reads a fixed-length answer: into its own buffer, or per sensor
// (left in the sensor buffers of the link). ACK is 0x06; anything else where ACK or a letter
// is expected, NAK included, is a wrong answer, which the command base retries.
//
//   command                request                 answer        ms    reports
//   CStartBootloaderMode   'P'                     1             100   commandDone on ACK
//   CSetAddress            0x40, hi, lo (flush)    1             100   commandDone on ACK
//   CGetLed                'L'                     2             100   ledIsOn(0 or 1)
//   CSetLed                'l', 1 or 0             1             100   commandDone on ACK
//   CPageWrite             'm'                     1             600   commandDone on ACK
//   CReadProgrammMemory    'R'                     2             100   commandDone (no retry)
//   CFillBuffer            'M', words, data        5             2000  commandDone (no retry)
//   CGetXYData             'Z'                     5 per sensor  100   xyDataIs
//   CGetSurfaceQuality     'Q'                     2             100   nothing but finish
//   CCommand               the set code            1             500   commandDone on ACK
//   CGetPageSize           'S'                     2             100   pageSizeIs(1 to 128)
//   CStopMeasurement       '0' (flush)             1             100   commandDone on any byte
//   CStartMeasurement      '1' (flush)             3 (merged 8)  400   commandDone on any answer
//   CStartApplication      'Z'                     1             500   commandDone on ACK
//
// The request buffers of CSetAddress, CSetLed and CCommand belong to the class: set them just
// before the command is queued. The queries of versions, numbers and resolutions are in
// KmtQueries.h, the mode query in CGetMode.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/TAslReactive.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CPage;

// A command with a fixed answer length and time-out; by default its request is one letter.
class CKmtRequestCommand : public CKmtCommand {
public:
    struct CExchange {
        std::int32_t answerLength;
        std::int32_t timeoutMs;
        bool flush;
        bool perSensor;
    };

    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    const std::uint8_t* getAnswer() const { return m_answer.data(); }

protected:
    CKmtRequestCommand(CKMTReader* reader, CKMTWriter* writer, char letter, CExchange exchange);
    // The bytes to write; they stay valid until written.
    virtual const std::uint8_t* request(std::int32_t& length);
    // commandDone to the client, then finish.
    void reportDone();

    std::array<std::uint8_t, 8> m_answer{};

private:
    std::uint8_t m_letter;
    CExchange m_exchange;
};

// Answered by ACK alone.
class CKmtAckCommand : public CKmtRequestCommand {
public:
    void parseAnswer() override;

protected:
    CKmtAckCommand(CKMTReader* reader, CKMTWriter* writer, const char* label, char letter, std::int32_t timeoutMs,
                   bool flush = false);

private:
    const char* m_label;
};

class CStartBootloaderMode : public CKmtAckCommand {
public:
    CStartBootloaderMode(CKMTReader* reader, CKMTWriter* writer);
};

class CPageWrite : public CKmtAckCommand {
public:
    CPageWrite(CKMTReader* reader, CKMTWriter* writer);
};

class CStartApplication : public CKmtAckCommand {
public:
    CStartApplication(CKMTReader* reader, CKMTWriter* writer);
};

class CSetAddress : public CKmtAckCommand {
public:
    CSetAddress(CKMTReader* reader, CKMTWriter* writer);
    // 0x40, bits 15..8, bits 7..0.
    static void setAddress(std::uint32_t address);

protected:
    const std::uint8_t* request(std::int32_t& length) override;

private:
    static std::array<std::uint8_t, 3> s_request;
};

class CSetLed : public CKmtAckCommand {
public:
    CSetLed(CKMTReader* reader, CKMTWriter* writer);
    static void setLed(bool on);

protected:
    const std::uint8_t* request(std::int32_t& length) override;

private:
    static std::array<std::uint8_t, 2> s_request;
};

class CCommand : public CKmtAckCommand {
public:
    CCommand(CKMTReader* reader, CKMTWriter* writer);
    static void setCommand(char code);

protected:
    const std::uint8_t* request(std::int32_t& length) override;

private:
    static std::array<std::uint8_t, 1> s_request;
};

class CGetLed : public CKmtRequestCommand {
public:
    CGetLed(CKMTReader* reader, CKMTWriter* writer);
    void parseAnswer() override;
};

class CGetSurfaceQuality : public CKmtRequestCommand {
public:
    CGetSurfaceQuality(CKMTReader* reader, CKMTWriter* writer);
    void parseAnswer() override;
};

// A page size from the foot outside 1 to 128 words (a page of at most 256 bytes) is a wrong
// answer.
class CGetPageSize : public CKmtRequestCommand {
public:
    static constexpr std::int32_t kMaxPageSizeWords = 128;

    CGetPageSize(CKMTReader* reader, CKMTWriter* writer);
    void parseAnswer() override;
};

// Reads back the program word at the byte offset of the page: answer byte 0 must be the
// page's byte at offset + 1, byte 1 the byte at offset. A mismatch fails at once.
class CReadProgrammMemory : public CKmtRequestCommand {
public:
    CReadProgrammMemory(CKMTReader* reader, CKMTWriter* writer);
    void setPage(CPage* page) { m_page = page; }
    void setAddress(std::int32_t offset) { m_offset = offset; }
    void parseAnswer() override;

private:
    CPage* m_page = nullptr;
    std::int32_t m_offset = 0;
};

// Sends one page of 1 to 256 bytes as 'M', words, 2 x words bytes (an odd last byte is left
// out) and accepts the answer count, start, end (16 bits, high first) when count is the words
// sent, start the page's word address and end start + words. Fails at once, without retry;
// a missing page or one of another size fails without sending.
class CFillBuffer : public CKmtRequestCommand {
public:
    static constexpr std::int32_t kMaxPageBytes = 256;

    CFillBuffer(CKMTReader* reader, CKMTWriter* writer);
    void setPage(CPage* page) { m_page = page; }
    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    void parseAnswer() override;
    void onWrongAnswer(const std::string& label, std::int32_t character) override;
    void onStreamError(bool retry) override;
    std::int32_t getWords() const { return m_words; }

protected:
    const std::uint8_t* request(std::int32_t& length) override;

private:
    CPage* m_page = nullptr;
    std::int32_t m_words = 0;
    std::array<std::uint8_t, kMaxPageBytes + 2> m_request{};
};

// The movement increments of both sensors: per sensor 'Z', x and y as signed 16-bit values,
// high byte first. The first execution after resetFirstAnswer reports (0, 0, 0, 0) at once
// and leaves the first answering sensor at 0, 0 for its regular report.
class CGetXYData : public CKmtRequestCommand {
public:
    CGetXYData(CKMTReader* reader, CKMTWriter* writer);
    void parseAnswer() override;
    void resetFirstAnswer() { m_firstAnswerSeen = false; }

private:
    bool m_firstAnswerSeen = false;
};

// Enters measurement mode; any answer is taken.
class CStartMeasurement : public CKmtRequestCommand {
public:
    CStartMeasurement(CKMTReader* reader, CKMTWriter* writer);
    void parseAnswer() override;
};

// Ends measurement mode; any byte is taken (ACK or NAK alike), parsed on its own thread.
class CStopMeasurement : public TAslReactive<CStopMeasurement>, public CKmtRequestCommand {
public:
    enum State { kRoot, kWorking, kTerminationPrepared };

    CStopMeasurement(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread);
    ~CStopMeasurement() override;

    void onAnswerReceived() override;
    void parseAnswer() override;

private:
    struct CChart;
};

}  // namespace ASL
