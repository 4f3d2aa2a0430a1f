/*
 * Gathers trace records in memory and writes them to a log file that is rolled over into a single
 * backup. Records arrive as events from postLogData; the statechart appends them to m_buffer, and
 * at the limit writeBuffer writes them out, closes the file, renames it if it is too big and opens
 * it again. A dump or snapshot first writes the buffer and closes the log, then reads both files
 * and reopens the log. These steps share m_buffer and m_logFile without a lock, so they must stay
 * on one thread.
 */
#include "system/TCS/CLogController.h"

#include <cstring>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CStdOutWriter.h"
#include "framework/TCSI/CTraceWriter.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CBufferedFileReader.h"
#include "system/TCS/CTraceChannelAdmin.h"
#include "system/TCS/CTraceRecord.h"
#include "system/TCS/TCSEvents.h"
#include "system/TCS/TraceChannel.h"

namespace TCS {

namespace {

constexpr float kFloatLimit = 3.4028235e38f;

// The bytes of one record of the channel "TCS" whose items the function writes.
template <class WriteItems>
std::string recordBytes(std::uint32_t threadId, std::int32_t level, std::int32_t category, WriteItems writeItems)
{
    std::string bytes;
    {
        TCSI::CTraceWriterPtr target(new SERI::CBinaryBufferWriter(bytes));
        {
            // The record's scope ends before the flush, so whatever its destructor still writes
            // reaches the bytes too.
            TCSI::CTraceWriter record(traceChannel().getHashId(), threadId, level, category, target);
            writeItems(record);
        }
        target->flush();
    }
    return bytes;
}

// The head of one record in the log.
struct CLogRecordHead {
    std::uint32_t hashId = 0;
    unsigned char level = 0;
    unsigned char category = 0;
    std::uint32_t threadId = 0;
};

// False where the reader ends inside the head.
bool logReadHead(BTI::ITypedReader& reader, CLogRecordHead& head)
{
    // The order of the reads is the layout of a record's head. The chain stops at the first field
    // after which the reader has no more, and the fields behind it keep their zero defaults.
    return reader.readULong(head.hashId).hasMore() && reader.readUChar(head.level).hasMore() &&
           reader.readUChar(head.category).hasMore() && reader.readULong(head.threadId).hasMore();
}

// One item's value, read by the reader's function for its type.
template <class T>
T logReadValue(BTI::ITypedReader& reader, BTI::ITypedReader& (BTI::ITypedReader::*read)(T&))
{
    // Starts at zero, so a read that leaves the value alone gives 0 and not an indeterminate
    // value.
    T value{};
    (reader.*read)(value);
    return value;
}

// Appends a string item; true when a damaged length made it swallow the next sync record: the
// reader then goes on after that record's end tag, and this record ends.
bool logAppendString(BTI::ITypedReader& reader, std::string& text)
{
    constexpr std::int32_t markerLength = CLogController::syncMarkerLength;
    std::string value;
    reader.readString(value);
    // Only a value longer than the 13 characters of the marker is searched. The item of a sync
    // record is exactly the marker, so it passes as ordinary text.
    const std::size_t marker = value.size() > std::size_t(markerLength) ? value.find(CLogController::syncMarker)
                                                                        : std::string::npos;
    bool ended = false;
    if (marker != std::string::npos) {
        // Goes back to the start of the value, forward to the marker, then over its 13 characters
        // and the one byte of the end tag. With the reader at 500, a value of 100 bytes and the
        // marker at 40 in it, reading goes on at 500 - 100 + 40 + 13 + 1 = 454.
        const int after = reader.getCurrentPos() - static_cast<int>(value.size()) + static_cast<int>(marker) +
                          markerLength + 1;
        // The text keeps everything up to and including the marker; what the value held behind it
        // is read again as records of its own.
        value.resize(marker + markerLength);
        reader.setCurrentPos(after);
        ended = true;
    }
    text += value;
    return ended;
}

// Appends the text of the item the tag starts; true when the tag ends the record.
bool logAppendItem(BTI::ITypedReader& reader, char tag, std::string& text)
{
    using Reader = BTI::ITypedReader;
    switch (tag) {
    case TCSI::TraceTag::Bool:
        text += logReadValue<bool>(reader, &Reader::readBool) ? "true" : "false";
        break;
    case TCSI::TraceTag::Raw: {
        // The bytes are read only to move the reader past them, since the next tag follows
        // directly; the text gets a fixed placeholder.
        BTI::CByteArray value;
        reader.readByteArray(value);
        text += "[Smoked CByteArray...]";
        break;
    }
    case TCSI::TraceTag::Char:
        // A zero character is left out: the string would keep it, and anyone using the text as a C
        // string would stop there.
        if (const char value = logReadValue<char>(reader, &Reader::readChar); value != '\0') text += value;
        break;
    case TCSI::TraceTag::UChar:
        if (const unsigned char value = logReadValue<unsigned char>(reader, &Reader::readUChar); value != 0) {
            text += static_cast<char>(value);
        }
        break;
    case TCSI::TraceTag::String:
        return logAppendString(reader, text);
    case TCSI::TraceTag::Double:
        UTIL::appendFixed(text, logReadValue<double>(reader, &Reader::readDouble), 3);
        break;
    case TCSI::TraceTag::Float: {
        const float value = logReadValue<float>(reader, &Reader::readFloat);
        if (value > kFloatLimit || value < -kFloatLimit) {
            text += " --NAN-- ";
        } else {
            UTIL::appendFixed(text, value, 3);
        }
        break;
    }
    case TCSI::TraceTag::Long:
        UTIL::appendNumber(text, logReadValue<std::int32_t>(reader, &Reader::readLong));
        break;
    case TCSI::TraceTag::Short:
        UTIL::appendNumber(text, logReadValue<std::int16_t>(reader, &Reader::readShort));
        break;
    case TCSI::TraceTag::ULong:  // printed as "%d"
        // The cast makes values from 2147483648 upwards negative: 4294967295 is written as -1.
        UTIL::appendNumber(text, static_cast<std::int32_t>(logReadValue<std::uint32_t>(reader, &Reader::readULong)));
        break;
    case TCSI::TraceTag::UShort:
        UTIL::appendNumber(text, logReadValue<std::uint16_t>(reader, &Reader::readUShort));
        break;
    case TCSI::TraceTag::End:
        return true;
    default:
        break;  // no item: the next byte is read as a tag
    }
    return false;
}

// The text of one record's items, up to its end tag or the reader's end.
std::string logReadText(BTI::ITypedReader& reader)
{
    std::string text;
    bool ended = false;
    while (!ended && reader.hasMore()) {
        char tag = 0;
        if (!reader.readChar(tag).hasMore()) break;
        ended = logAppendItem(reader, tag, text);
    }
    return text;
}

}  // namespace

// The statechart as its rows.
struct CLogController::CChart : OXF::OMChartOf<CLogController, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Working, ROOT},
        {Idle,    Working},
        {Logging, Working},
    };
    // The tick belongs to Logging alone, so no tick record is written before the first record has
    // arrived.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state  entry              exit
        {Logging, &S::scheduleTick,  &S::cancelTick},
    };
    // The default transition opens the log and rests in Idle until a record comes. Further records
    // stay inside Logging and so leave the running tick alone, while the tick's own row targets
    // Logging again: its exit and entry actions run, and the entry schedules the next tick.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source trigger                guard  actions                target
        {Working, OXF::OMDefault,        {},    &S::openAndMarkStart,  Idle},
        {Idle,    evTCSLogData::eventId, {},    &S::appendTakenData,   Logging},
        {Logging, evTCSLogData::eventId, {},    &S::appendTakenData,   OXF::OMStay},
        {Logging, &S::m_tickTimeout,     {},    &S::appendTick,        Logging},
    };
};

CLogController::CLogController(CTraceChannelAdmin* admin, OXF::OMThread* thread)
    : OMTableReactive(thread), m_admin(admin), m_files(FSAI::IAbstractFactory::getInstance())
{
    QEL_ASSERT(thread != nullptr);
    QEL_ASSERT(admin != nullptr);
    QEL_ASSERT(m_files != nullptr);
    // The default transition set off by startBehavior opens files, so both the chart and m_files
    // have to be in place before it.
    makeChart(CChart::table());
    startBehavior();
}

CLogController::~CLogController()
{
    cancelTimeout(m_tickTimeout);
    // The buffer must go out while the file is still open, because writeOutBuffer drops the
    // records when there is no file.
    writeOutBuffer();
    closeLog();
}

void CLogController::postLogData(const MMU::CGenericRCPtr<std::string>& text)
{
    auto* event = new evTCSLogData(text);
    // An accepted event belongs to the receiver's queue; a refused one is still owned here and has
    // to be deleted.
    if (!send(event)) delete event;
}

void CLogController::append(const std::string& bytes)
{
    // The record is added whole before the size is checked, so a write never splits one: 1000
    // bytes in the buffer and a record of 100 make one write of 1100.
    m_buffer += bytes;
    if (m_buffer.size() >= bufferLimit) writeBuffer();
}

void CLogController::writeOutBuffer()
{
    if (m_buffer.empty()) return;
    // Without a log file the records are dropped: the buffer must not grow without end.
    if (hasLogFile()) m_logFile->write(m_buffer.data(), static_cast<std::int32_t>(m_buffer.size()));
    m_buffer.clear();
}

void CLogController::writeBuffer()
{
    writeOutBuffer();
    checkSize();
}

void CLogController::checkSize()
{
    // The position has to be taken before the file is closed. It equals the file's size, since
    // open moves to the end and later writes extend the file from there. Without a file the size
    // counts as 0: nothing is rolled over, but the open below is tried again.
    const std::int32_t size = hasLogFile() ? m_logFile->getPosition() : 0;
    closeLog();
    // The check comes after the write, so a log can pass the limit by what was last buffered. A
    // size of 131071 stays, 131072 is rolled over.
    if (size > maximumLogSize) {
        // The older backup goes first, so that the rename finds its name free.
        m_files->removeFile(backupFileName);
        m_files->renameFile(logFileName, backupFileName);
    }
    open();
}

void CLogController::openLog()
{
    closeLog();
    MMU::CRcPtr<FSAI::IWriter> file(m_files->openWriter(logFileName, false));
    if (!file.isNull() && file->isGood()) {
        m_logFile = file;
        m_warned = false;
        return;
    }
    // checkSize tries to open the file again after each write, so without this flag a missing log
    // would repeat the warning each time. Only a successful open arms it again.
    if (!m_warned) {
        m_warned = true;
        TCSI::CStdOutWriter console;
        console.writeCString("TCS/Warning/Default> ");
        console.writeCString(logFileName);
        console.writeCString(" cannot be opened in the data folder: no trace log file is kept");
    }
}

void CLogController::open()
{
    openLog();
    // New records must go behind the existing ones. A file that cannot be moved to its end is
    // closed, as writing elsewhere in it would overwrite older records.
    if (hasLogFile() && !m_logFile->seek(0, FSAI::kFromEnd)) closeLog();
}

void CLogController::closeLog()
{
    // Closing means giving up the reference, so no second reference to the writer may be kept, or
    // the file would stay open during a rename or a read.
    m_logFile = nullptr;
}

std::string CLogController::makeRecord(std::uint32_t threadId, std::int32_t level, std::int32_t category,
                                       const char* text)
{
    return recordBytes(threadId, level, category, [text](TCSI::CTraceWriter& record) { record.writeCString(text); });
}

void CLogController::recordAssertion(std::uint32_t threadId, const char* file, std::int32_t line)
{
    // Bypasses append and writes at once, whatever the buffer holds, so the failed check does not
    // wait in memory for more records. The text reads like "Assertion failed! (a.cpp:12)".
    m_buffer += recordBytes(threadId, TCSI::Level::FatalError, TCSI::Category::Default,
                            [file, line](TCSI::CTraceWriter& record) {
                                record.writeCString("Assertion failed! (");
                                record.writeCString(file);
                                record.writeCString(":");
                                record.writeLong(line);
                                record.writeCString(")");
                            });
    writeBuffer();
}

void CLogController::copyRaw(const char* fileName, BTI::ITypedWriter& writer)
{
    MMU::CRcPtr<FSAI::IReader> file(m_files->openReader(fileName));
    char block[dumpBlockSize];
    // The reader's state ends the loop, not the count, so a short last block is still written. A
    // file that cannot be opened adds nothing.
    while (!file.isNull() && file->isGood()) {
        const std::int32_t count = file->read(block, dumpBlockSize);
        if (count > 0) writer.writeBytes(block, count);
    }
}

void CLogController::dumpTo(BTI::ITypedWriter& writer)
{
    writeBuffer();
    closeLog();
    // The backup holds the older records, so copying it first gives one stream in order of time.
    copyRaw(backupFileName, writer);
    copyRaw(logFileName, writer);
    open();
}

void CLogController::parseFile(const char* fileName, std::vector<CTraceRecord>& records)
{
    SERI::CBufferedFileReader reader(fileName, "", SERI::CBufferedFileReader::kBinary);
    parseRecords(reader, *m_admin, records);
}

void CLogController::readSnapshot(std::vector<CTraceRecord>& records)
{
    writeBuffer();
    closeLog();
    // Parsed in the same order as dumpTo copies, oldest first; the records are added behind what
    // the list already holds.
    parseFile(backupFileName, records);
    parseFile(logFileName, records);
    open();
}

void CLogController::parseRecords(BTI::ITypedReader& reader, const CTraceChannelAdmin& admin,
                                  std::vector<CTraceRecord>& records)
{
    // A reader that knows its end stops there, without a read behind it.
    while (reader.hasMore() && reader.getBytesLeft() != 0) {
        CLogRecordHead head;
        // A record cut off inside its head is dropped, while one cut off among its items is still
        // added with the text read so far.
        if (!logReadHead(reader, head)) break;
        std::string text = logReadText(reader);
        // The log stores only ids. Names are looked up at parse time, so records from an earlier
        // run get the names their ids have now.
        records.emplace_back(admin.getChannelName(head.hashId), THM::CThreadMgr::instance().getThreadName(head.threadId),
                             head.level, head.category, std::move(text));
    }
}

void CLogController::openAndMarkStart()
{
    open();
    // Needs the open file to learn its size. A log left too big by an earlier run becomes the
    // backup here, before the sync record is added.
    checkSize();
    m_buffer += makeRecord(OXF::getOSFactory()->getCurrentThreadId(), TCSI::Level::Info,
                           TCSI::Category::Processing, syncMarker);
}

void CLogController::appendTakenData()
{
    // An event without text adds nothing, but it still takes the chart from Idle to Logging.
    if (const std::string* text = OXF::takenEvent<evTCSLogData>(*this).text.get()) append(*text);
}

void CLogController::appendTick()
{
    append(makeRecord(OXF::getOSFactory()->getCurrentThreadId(), TCSI::Level::Info, TCSI::Category::Processing,
                      tickText));
}

void CLogController::scheduleTick()
{
    m_tickTimeout = scheduleTimeout(tickPeriodMs, nullptr);
}

void CLogController::cancelTick()
{
    cancelTimeout(m_tickTimeout);
}

bool CLogController::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // The pointer must be emptied once the tick's timeout is gone; otherwise cancelTick or the
    // destructor would cancel a destroyed object. False means that the timeout was not the tick.
    if (timeout != m_tickTimeout) return false;
    m_tickTimeout = nullptr;
    return true;
}

}  // namespace TCS
