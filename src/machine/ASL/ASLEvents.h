// The events of the stitch regulation (ids 14001 to 14043), each served from a pool of its own
// named after the class (8 blocks, 16 for evASLStreamErrorOccurred). The three stream events
// are made once by the UART reader or writer that owns them and posted again for every
// occurrence, so they are not deleted after consumption. An event that carries a confirmation
// token holds a counted reference to it until the event is destroyed: a step stays open while
// such an event waits and is confirmed when the last reference goes, also when the event is
// discarded unconsumed. Pointer parameters are not owned.
#pragma once

#include <cstdint>
#include <utility>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CKmtCommand;
class IKMTFootCB;
class IModeCB;

#define QEL_ASL_PLAIN_EVENT(Name, Id)  \
    struct Name : OXF::OMEventOf<Id> { \
        QEL_DECLARE_POOL(Name);        \
    };

#define QEL_ASL_TOKEN_EVENT(Name, Id)                                                \
    struct Name : OXF::OMEventOf<Id> {                                               \
        QEL_DECLARE_POOL(Name);                                                      \
        explicit Name(SYMI::CConfirmationTokenPtr token = {}) : token(std::move(token)) {} \
        SYMI::CConfirmationTokenPtr token;                                           \
    };

#define QEL_ASL_COMMAND_EVENT(Name, Id)                                                    \
    struct Name : OXF::OMEventOf<Id> {                                                     \
        QEL_DECLARE_POOL(Name);                                                            \
        Name(CKmtCommand* command, IKMTFootCB* callback) : command(command), callback(callback) {} \
        CKmtCommand* command;                                                              \
        IKMTFootCB* callback;                                                              \
    };

#define QEL_ASL_REUSED_EVENT(Name, Id)                        \
    struct Name : OXF::OMEventOf<Id> {                        \
        QEL_DECLARE_POOL(Name);                               \
        Name() { setDeleteAfterConsume(false); }              \
    };

struct evASLStartSewing : OXF::OMEventOf<14001> {
    QEL_DECLARE_POOL(evASLStartSewing);
    // True for command 1, false for command 2 of CMsgASLSew, whose serial number it carries.
    explicit evASLStartSewing(bool flag, std::uint32_t request = 0) : flag(flag), request(request) {}
    bool flag;
    std::uint32_t request;
};

struct evASLStopSewing : OXF::OMEventOf<14002> {
    QEL_DECLARE_POOL(evASLStopSewing);
    // The serial number of the CMsgASLSew it comes from; 0 when it comes from no request.
    explicit evASLStopSewing(std::uint32_t request = 0) : request(request) {}
    std::uint32_t request;
};
QEL_ASL_REUSED_EVENT(evASLOnStreamReceived, 14003)
QEL_ASL_REUSED_EVENT(evASLOnStreamSent, 14004)

struct evASLRead : OXF::OMEventOf<14005> {
    QEL_DECLARE_POOL(evASLRead);
    evASLRead(std::uint8_t* buffer, std::int32_t count) : buffer(buffer), count(count) {}
    std::uint8_t* buffer;  // may be null
    std::int32_t count;
};

struct evASLWrite : OXF::OMEventOf<14006> {
    QEL_DECLARE_POOL(evASLWrite);
    evASLWrite(const std::uint8_t* bytes, std::int32_t count) : bytes(bytes), count(count) {}
    const std::uint8_t* bytes;
    std::int32_t count;
};

QEL_ASL_PLAIN_EVENT(evASLOnCommandExecuted, 14007)
QEL_ASL_COMMAND_EVENT(evASLExecuteCommand, 14008)
QEL_ASL_COMMAND_EVENT(evASLAddToCmdList, 14009)
QEL_ASL_TOKEN_EVENT(evASLDoPrepareTerminate, 14010)
QEL_ASL_PLAIN_EVENT(evASLCommandDone, 14011)
QEL_ASL_PLAIN_EVENT(evASLCommandFailed, 14012)

struct evASLModeIs : OXF::OMEventOf<14013> {
    QEL_DECLARE_POOL(evASLModeIs);
    // The mode byte, widened.
    explicit evASLModeIs(std::int32_t mode) : mode(mode) {}
    std::int32_t mode;
};

QEL_ASL_PLAIN_EVENT(evASLCommandTimeout, 14014)
QEL_ASL_PLAIN_EVENT(evASLApplicationStarted, 14015)
QEL_ASL_PLAIN_EVENT(evASLOnRunToPositionDone, 14016)
QEL_ASL_PLAIN_EVENT(evASLFabricNotMoved, 14017)
QEL_ASL_TOKEN_EVENT(evASLTestKmtSensor, 14018)
QEL_ASL_TOKEN_EVENT(evASLDoPrepareModeChange, 14019)

struct evASLResolutionIs : OXF::OMEventOf<14020> {
    QEL_DECLARE_POOL(evASLResolutionIs);
    explicit evASLResolutionIs(float resolution) : resolution(resolution) {}
    float resolution;
};

struct evASLxyDataIs : OXF::OMEventOf<14021> {
    QEL_DECLARE_POOL(evASLxyDataIs);
    evASLxyDataIs(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) : x0(x0), y0(y0), x1(x1), y1(y1) {}
    std::int32_t x0, y0, x1, y1;
};

QEL_ASL_TOKEN_EVENT(evASLDoStopTestKmtSensor, 14022)
QEL_ASL_COMMAND_EVENT(evASLOnCommandTimeout, 14023)
QEL_ASL_COMMAND_EVENT(evASLOnCommandFailed, 14024)

struct evASLLedIsOn : OXF::OMEventOf<14025> {
    QEL_DECLARE_POOL(evASLLedIsOn);
    explicit evASLLedIsOn(bool on) : on(on) {}
    bool on;
};

QEL_ASL_PLAIN_EVENT(evASLDownloadIsNecessary, 14026)
QEL_ASL_PLAIN_EVENT(evASLDoStart, 14027)
QEL_ASL_PLAIN_EVENT(evASLdoStartDownload, 14028)
QEL_ASL_PLAIN_EVENT(evASLStartKMTTest, 14029)
QEL_ASL_TOKEN_EVENT(evASLDoEnterStitchRegulatorMode, 14030)
QEL_ASL_PLAIN_EVENT(evASLMainDriveBlocked, 14031)

struct evASLStreamErrorOccurred : OXF::OMEventOf<14032> {
    QEL_DECLARE_POOL(evASLStreamErrorOccurred);
    explicit evASLStreamErrorOccurred(std::int32_t code) : code(code) { setDeleteAfterConsume(false); }
    std::int32_t code;
};

QEL_ASL_PLAIN_EVENT(evASLResetUartDevice, 14033)

struct evASLGetMode : OXF::OMEventOf<14034> {
    QEL_DECLARE_POOL(evASLGetMode);
    explicit evASLGetMode(IModeCB* callback) : callback(callback) {}
    IModeCB* callback;
};

QEL_ASL_PLAIN_EVENT(evASLSetSecuringStitches, 14035)
QEL_ASL_PLAIN_EVENT(evASLTimeElapsed, 14036)
QEL_ASL_PLAIN_EVENT(evASLOnCommandCancelled, 14037)
QEL_ASL_PLAIN_EVENT(evASLCheckResult, 14038)
QEL_ASL_PLAIN_EVENT(evASLDownloadFailed, 14039)
QEL_ASL_PLAIN_EVENT(evASLSystemModeChanged, 14040)
QEL_ASL_PLAIN_EVENT(evASLDoCalibrate, 14041)
QEL_ASL_PLAIN_EVENT(evASLDoStop, 14042)

struct evASLKMT2Uart : OXF::OMEventOf<14043> {
    QEL_DECLARE_POOL(evASLKMT2Uart);
    enum EKind : std::int32_t { kStreamReceived = 0, kStreamSent = 1, kError = 2 };
    // The value is the error code for kError, else 0.
    evASLKMT2Uart(std::int32_t kind, std::int32_t value) : kind(kind), value(value) {}
    std::int32_t kind;
    std::int32_t value;
};

#undef QEL_ASL_PLAIN_EVENT
#undef QEL_ASL_TOKEN_EVENT
#undef QEL_ASL_COMMAND_EVENT
#undef QEL_ASL_REUSED_EVENT

}  // namespace ASL
