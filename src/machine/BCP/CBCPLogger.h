// The accessory link's data log: while the parameter 696 (logging) is not 0 it collects lines
// of machine values (drive state and speed, shaft security, presser foot, thread tension) with a
// comment, and when it is set to 0 it writes them to "PC_CARD\BCPLog<n>.txt" as a table:
//
//   Time\tUSSSet\tUSSStat\tDrStat\tRPM\tFootPos\tThreadTension\tComment\r\n
//   <time>\t<set>\t<state>\t<drive>\t<rpm>\t<foot>\t<tension, two decimals>\t<comment>\r\n ...
//
// Time counts tenths of a second since the lines were last written. The columns follow the
// messages also while logging is off; each message adds a line while it is on. The file
// number starts at 1 and skips files that exist already, so no earlier log is overwritten; a
// line is cut to 199 characters. A second "on" leaves the running tick alone.
//
// The one logger lives on the accessory link's thread; log adds a commented line from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace BCP {

// One line of the log.
class CBCPLoggerItem {
public:
    // From a paged pool of the line's size; any other size is a failed check.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    std::string comment;
    std::int32_t drStat = 0;
    std::int32_t footPos = 0;
    std::int32_t rpm = 0;
    float threadTension = 0.0f;
    std::int32_t time = 0;
    std::int32_t ussSet = 0;
    std::int32_t ussStat = 0;
};

class CBCPLogger : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                   public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                   public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver,
                   public USSI::CMsgUSSSet::CMsgUSSSetReceiver,
                   public USSI::CMsgUSSState::CMsgUSSStateReceiver,
                   public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                   public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::int32_t logDataId = 696;
    static constexpr std::int32_t speedId = 506;
    static constexpr std::int32_t presserFootUpId = 54;
    static constexpr std::int32_t threadTensionId = 300;
    static constexpr std::uint32_t tickMs = 100;
    static constexpr std::size_t reservedLines = 1000;
    // Lines beyond this many are dropped (an Error once) until the next file.
    static constexpr std::size_t maxLines = 100000;
    static constexpr std::size_t maxLineLength = 199;
    static constexpr const char* header = "Time\tUSSSet\tUSSStat\tDrStat\tRPM\tFootPos\tThreadTension\tComment\r\n";

    // Subscribes its messages and announces logging as off; the one logger.
    CBCPLogger();
    ~CBCPLogger() override;

    // A line with the comment while logging is on (nothing for null).
    static void log(const char* comment);

    void receive(const PARI::CMsgPARChangeParameter& message) override;
    void receive(const UMSI::CMsgUMSDriveState& message) override;
    void receive(const USSI::CMsgUSSSet& message) override;
    void receive(const USSI::CMsgUSSState& message) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const MSGI::CMsgTimer& tick) override;

    void addLine(const char* comment);
    void writeLogFile();

    bool isLogging() const { return m_loggingOn != 0; }
    std::size_t getLineCount() const { return m_lines.size(); }
    std::int32_t getFileNumber() const { return m_fileNumber; }
    const CBCPLoggerItem& getCurrentLine() const { return m_current; }
    // "PC_CARD\BCPLog<n>.txt".
    static std::string pathOf(std::int32_t fileNumber);
    // The line as it is written, cut to maxLineLength.
    static std::string format(const CBCPLoggerItem& item);

private:
    void switchLogging(std::int32_t value);

    std::int32_t m_loggingOn = 0;
    std::int32_t m_fileNumber = 1;
    CBCPLoggerItem m_current;
    std::vector<std::unique_ptr<CBCPLoggerItem>> m_lines;
    bool m_full = false;
};

}  // namespace BCP
