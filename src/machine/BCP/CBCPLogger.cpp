/*
 * Collects lines of machine values in memory and writes them out as one text file. The receive
 * methods for machine values bring a column of m_current up to date and then call addLine, which
 * copies that record into m_lines while logging is on. A change request for the logging parameter
 * starts the tick, or stops it and writes the file, which empties the list for the next log. Code
 * without a logger at hand adds its comments through the static log, which finds the object in
 * s_logger.
 */
#include "machine/BCP/CBCPLogger.h"

#include <atomic>

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "machine/BCP/AnnouncedValues.h"
#include "machine/BCP/TraceChannel.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"

namespace BCP {

namespace Level = TCSI::Level;

namespace {

std::atomic<CBCPLogger*> s_logger{nullptr};

// The pool is made on first use and never deleted, so lines freed during program exit still find
// it.
MMU::CPagedPool& itemPool()
{
    static MMU::CPagedPool* const pool = new MMU::CPagedPool(sizeof(CBCPLoggerItem));
    return *pool;
}

// The scalar value a message carries, or null.
const PARI::CVariant* scalarOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    const PARI::CVariant* value = valueOf(parameter);
    return value != nullptr && value->isScalar() ? value : nullptr;
}

}  // namespace

void* CBCPLoggerItem::operator new(std::size_t size)
{
    // The pool hands out blocks of one size, so a larger derived class cannot be allocated here.
    QEL_ASSERT(size == sizeof(CBCPLoggerItem));
    return itemPool().allocate();
}

void CBCPLoggerItem::operator delete(void* block)
{
    itemPool().free(block);
}

CBCPLogger::CBCPLogger()
    : UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver(NotSubscribed{}),
      USSI::CMsgUSSSet::CMsgUSSSetReceiver(NotSubscribed{}),
      USSI::CMsgUSSState::CMsgUSSStateReceiver(NotSubscribed{})
{
    m_lines.reserve(reservedLines);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(logDataId, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(speedId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(presserFootUpId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(threadTensionId, true);
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver::subscribe();
    USSI::CMsgUSSSet::CMsgUSSSetReceiver::subscribe();
    USSI::CMsgUSSState::CMsgUSSStateReceiver::subscribe();
    s_logger.store(this);
    CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(logDataId, new PARI::CVariant(std::int32_t(0)))));
}

CBCPLogger::~CBCPLogger()
{
    CBCPLogger* self = this;
    // Clears the pointer only if it still names this logger; another one set since then is kept.
    s_logger.compare_exchange_strong(self, nullptr);
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver::unsubscribe();
    USSI::CMsgUSSSet::CMsgUSSSetReceiver::unsubscribe();
    USSI::CMsgUSSState::CMsgUSSStateReceiver::unsubscribe();
}

void CBCPLogger::log(const char* comment)
{
    CBCPLogger* logger = s_logger.load();
    if (logger != nullptr && comment != nullptr) logger->addLine(comment);
}

void CBCPLogger::receive(const PARI::CMsgPARChangeParameter& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    const PARI::CVariant* value = scalarOf(parameter);
    if (value == nullptr) return;
    if (message.getParameterId() == logDataId) {
        // The switch comes before the announcement: by the time a 0 is announced, writeLogFile has
        // already run.
        switchLogging(value->getLong());
        CMsgPARParameterChangedSender::send(parameter);
    } else if (message.getParameterId() == speedId) {
        m_current.rpm = value->getLong();
        addLine("Speed changed");
    }
}

void CBCPLogger::receive(const PARI::CMsgPARParameterChanged& message)
{
    const PARI::CVariant* value = scalarOf(message.getParameter());
    if (value == nullptr) return;
    if (message.getParameterId() == presserFootUpId) {
        m_current.footPos = value->getBool() ? 1 : 0;
        addLine("FootPos changed");
    } else if (message.getParameterId() == threadTensionId) {
        m_current.threadTension = value->getFloat();
        addLine("ThreadTension changed");
    }
}

void CBCPLogger::receive(const UMSI::CMsgUMSDriveState& message)
{
    const std::int32_t state = message.getState();
    // Any other state leaves the column as it was and adds no line.
    if (state != 0 && state != 1) return;
    m_current.drStat = state;
    addLine(state == 0 ? "Drive stopped" : "Drive running");
}

void CBCPLogger::receive(const USSI::CMsgUSSSet& message)
{
    m_current.ussSet = message.getActivate() ? 1 : 0;
    addLine(message.getActivate() ? "Activate USS" : "Deactivate USS");
}

void CBCPLogger::receive(const USSI::CMsgUSSState& message)
{
    m_current.ussStat = message.getActive() ? 1 : 0;
    addLine(message.getActive() ? "USS is active" : "USS is inactive");
}

void CBCPLogger::receive(const MSGI::CMsgTimer&)
{
    ++m_current.time;
}

void CBCPLogger::switchLogging(std::int32_t value)
{
    m_loggingOn = value;
    if (value != 0) {
        // Already on: the tick goes on as it is.
        if (!isRunning()) startPeriodic(tickMs);
        return;
    }
    // A 0 writes a file even when no line was collected; it then holds the header only.
    stop();
    writeLogFile();
}

void CBCPLogger::addLine(const char* comment)
{
    if (m_loggingOn == 0) return;
    // With null, the comment of the line before stays in m_current and is used again.
    if (comment != nullptr) m_current.comment = comment;
    if (m_lines.size() >= maxLines) {
        if (!m_full) traceLine(Level::Error, "The log holds ", static_cast<std::int32_t>(maxLines), " lines, more are dropped");
        m_full = true;
        return;
    }
    // The line is a copy, so later changes of m_current do not touch it.
    m_lines.push_back(std::make_unique<CBCPLoggerItem>(m_current));
}

std::string CBCPLogger::pathOf(std::int32_t fileNumber)
{
    return "PC_CARD\\BCPLog" + std::to_string(fileNumber) + ".txt";
}

std::string CBCPLogger::format(const CBCPLoggerItem& item)
{
    std::string line;
    for (const std::int32_t number : {item.time, item.ussSet, item.ussStat, item.drStat, item.rpm, item.footPos}) {
        line += std::to_string(number);
        line += '\t';
    }
    UTIL::appendFixed(line, item.threadTension, 2);
    line += '\t';
    // Two characters are kept for the line end, and only the comment is cut. With the values 25,
    // 1, 1, 1, 800, 0 and 3.50 and their tabs in front, 20 of the 197 characters are used and 177
    // are left for the comment.
    const std::size_t room = maxLineLength - 2;
    line += item.comment.substr(0, line.size() < room ? room - line.size() : 0);
    return line + "\r\n";
}

void CBCPLogger::writeLogFile()
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // With BCPLog1.txt and BCPLog2.txt present the number moves from 1 to 3, and the increment at
    // the end makes the next search begin at 4.
    if (files != nullptr) {
        while (files->exists(pathOf(m_fileNumber))) ++m_fileNumber;
    }
    const std::string path = pathOf(m_fileNumber);
    MMU::CRcPtr<FSAI::IWriter> writer(files != nullptr ? files->openWriter(path, true) : nullptr);
    bool written = !writer.isNull() && writer->isGood();
    if (written) {
        std::string text = header;
        for (const auto& line : m_lines) text += format(*line);
        writer->write(text.data(), static_cast<std::int32_t>(text.size()));
        // A failing close counts as a failed log too.
        written = writer->close();
    }
    if (!written) traceLine(Level::Error, "Failed to create LogFile: ", path);
    // This runs after a failed write as well: the lines are discarded and time starts at 0 again.
    m_lines.clear();
    m_full = false;
    m_current.time = 0;
    ++m_fileNumber;
}

}  // namespace BCP
