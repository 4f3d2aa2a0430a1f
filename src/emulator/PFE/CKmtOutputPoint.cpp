/*
 * Plays the device at the far end of a UART. A write reaches onWritten, is fetched as one command
 * and dispatched by handle, first on the connection and then on the mode; answers go to the reader
 * through reply. A started measurement adds a second path, in which the timer calls onTick to send
 * movement frames unasked. Both paths use the same previous positions and increments, and onTick
 * and resetReader hold the writer's lock while they work. The inputs must have been taken by
 * resolve before a command or tick reads them.
 */
#include "emulator/PFE/CKmtOutputPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "emulator/PFE/TraceChannel.h"

namespace PFE {

namespace {

constexpr std::uint8_t kKmtAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr const char* kPrefix = "KMT_FOOT";

// Appends the low 16 bits, high byte first. A negative increment goes out in two's complement: -2
// gives FF FE.
void pushWord(CUartOutputPoint::Bytes& bytes, std::uint32_t word)
{
    bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

// Builds the letter and the four bytes of the single-precision value, highest first whatever the
// host's byte order: 'K' with 1.0 (bits 0x3F800000) gives 4B 3F 80 00 00.
CUartOutputPoint::Bytes resolutionReply(char letter, double resolution)
{
    const float single = static_cast<float>(resolution);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    CUartOutputPoint::Bytes bytes{static_cast<std::uint8_t>(letter)};
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFF));
    return bytes;
}

// The integer part of the movement in increments; 0 when it is not a number, kept in 32 bits.
std::int32_t increment(float position, float previous, double resolution)
{
    // From 1.0 to 1.5 at resolution 100 this is 0.5 * 1000 / 100 = 5. A resolution of 0 yields an
    // infinity, which the limits below catch, or without movement 0 / 0, which is not a number.
    const double value = (static_cast<double>(position) - static_cast<double>(previous)) * 1000.0 /
                         static_cast<double>(static_cast<float>(resolution));
    if (std::isnan(value)) return 0;
    // Casting a double beyond the 32-bit range is undefined, so it is pinned to the limits first.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The commands a foot that is not connected traces, with their texts.
struct CQuietCommand {
    const char* command;
    const char* text;
};
constexpr CQuietCommand kQuietCommands[] = {
    {"Z", ": startApplicationmode"}, {"H", ": getHwVersion"},        {"E", ": getApplicationVersion"},
    {"B", ": getBootloaderVersion"}, {"K", ": getResolutionX"},      {"Y", ": getResolutionY"},
    {"P", ": startBootloadermode"},  {"1", ": startMeasurement"},    {"0", ": stopMeasurement"},
    {"Q", ": getSurfaceQuality"},    {"N", ": getSerialNumber"},     {"C", ": getChassisNumber"},
    {"D", ": getProductionDate"},    {"l", ": setLED"},              {"L", ": getLED"},
    {"S", ": getPageSize"},
};

// The commands whose answer is fixed, in the modes that know them.
enum class EMode { Any, Application, Bootloader };
struct CFixedReply {
    const char* command;
    EMode mode;
    const char* text;
    const char* reply;
};
// The replies are converted from C strings, so an answer containing a zero byte cannot be put in
// this table.
constexpr CFixedReply kFixedReplies[] = {
    {"H", EMode::Any, ": getHwVersion", "H0030"},
    {"E", EMode::Any, ": getApplicationVersion", "E0033"},
    {"B", EMode::Any, ": getBootloaderVersion", "B0027"},
    {"Q", EMode::Application, ": getSurfaceQuality", "Q0"},
    {"N", EMode::Application, ": getSerialNumber", "N0314317100"},
    {"C", EMode::Application, ": getChassisNumber", "C06333355"},
    {"D", EMode::Application, ": getProductionDate", "D06122006"},
    {"S", EMode::Bootloader, ": getPageSize", "S\x20"},
    {"e", EMode::Bootloader, ": chipErase", "\x06"},
};

// The whole text must equal the command. Null means the command has no fixed answer in this mode,
// and handle passes it on to the mode's own handler.
const CFixedReply* fixedReply(const std::string& text, bool applicationMode)
{
    for (const CFixedReply& fixed : kFixedReplies) {
        if (text != fixed.command) continue;
        // For a Bootloader entry the inner test is false, so it fits exactly when applicationMode
        // is false too.
        if (fixed.mode == EMode::Any || (fixed.mode == EMode::Application) == applicationMode) return &fixed;
    }
    return nullptr;
}

}  // namespace

CKmtOutputPoint::~CKmtOutputPoint()
{
    // The tick works on this object, so the timer goes while the other members are still alive.
    m_timer.reset();
}

void CKmtOutputPoint::resolve()
{
    CUartOutputPoint::resolve();
    m_connected = takeInput("Connected");
    m_positionX = takeInput("PositionX");
    m_positionY = takeInput("PositionY");
    m_resolutionX = takeInput("ResolutionX");
    m_resolutionY = takeInput("ResolutionY");
    m_behavior = takeInput("Behavior");
    // Resolving again keeps the existing timer.
    if (!m_timer) m_timer = std::make_unique<CDeviceTimer>([this] { onTick(); });
}

bool CKmtOutputPoint::connected() const
{
    return m_connected != nullptr && m_connected->peekValue() != 0.0;
}

void CKmtOutputPoint::onWritten(std::int32_t length)
{
    handle(fetchCommand(length));
}

void CKmtOutputPoint::resetReader()
{
    std::lock_guard guard(writer().getLock());
    stopMeasurement();
    reader().forgetPendingRead();
}

void CKmtOutputPoint::traceCommand(const char* text)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::In, kPrefix, text);
}

void CKmtOutputPoint::handle(const Bytes& raw)
{
    // Commands may carry trailing zeros; cutting there lets the exact comparisons below match. The
    // raw bytes are passed along for commands whose arguments may themselves be zero.
    const auto end = std::find(raw.begin(), raw.end(), std::uint8_t{0});
    const std::string text(raw.begin(), end);
    if (!connected()) {
        notConnected(text);
        return;
    }
    if (text == "J") {
        // Answers the current mode and leaves it unchanged, but ends a measurement and turns the
        // LED off.
        reply(m_applicationMode ? "a" : "p");
        setLed(false);
        stopMeasurement();
    } else if (text == "Z" && !m_applicationMode) {
        // Only the bootloader takes "Z" as a start; in the application the same letter asks for
        // movement data and falls through to handleApplication.
        traceCommand(": startApplicationmode");
        reply(Bytes{kKmtAck});
        m_applicationMode = true;
    } else if (const CFixedReply* fixed = fixedReply(text, m_applicationMode)) {
        traceCommand(fixed->text);
        reply(fixed->reply);
    } else if (m_applicationMode) {
        if (!handleApplication(text, raw)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "KMT-Foot im Applikationsmodus, unbekanntes Kommando: ", text);
            reply(Bytes{kNak});
        }
    } else {
        handleBootloader(text, raw);
    }
}

// Answers false only for an unknown command, which handle then refuses with NAK.
bool CKmtOutputPoint::handleApplication(const std::string& text, const Bytes& raw)
{
    if (text == "K") {
        traceCommand(": getResolutionX");
        reply(resolutionReply('K', m_resolutionX->peekValue()));
    } else if (text == "Y") {
        traceCommand(": getResolutionY");
        reply(resolutionReply('Y', m_resolutionY->peekValue()));
    } else if (text == "P") {
        traceCommand(": startBootloadermode");
        reply(Bytes{kKmtAck});
        m_applicationMode = false;
    } else if (text == "1") {
        traceCommand(": startMeasurement");
        setLed(true);
        // No acknowledgement is sent for the start; what the other side receives next are the
        // frames of the ticks.
        startMeasurement();
    } else if (text == "0") {
        traceCommand(": stopMeasurement");
        reply(Bytes{kKmtAck});
        setLed(false);
        stopMeasurement();
    } else if (text == "L") {
        traceCommand(": getLED");
        reply(Bytes{'L', static_cast<std::uint8_t>(m_led != 0.0 ? 1 : 0)});
    } else if (text == "Z") {
        traceCommand(": getXYData");
        computeIncrements();
        Bytes bytes{'Z'};
        pushWord(bytes, static_cast<std::uint32_t>(m_incrementX));
        pushWord(bytes, static_cast<std::uint32_t>(m_incrementY));
        reply(bytes);
        if (m_incrementX != 0 || m_incrementY != 0) {
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, kPrefix, ": dxIncrements=",
                      m_incrementX, "dyIncrements=", m_incrementY);
        }
    } else if (!raw.empty() && raw[0] == 'l') {
        // Known by its first byte because the text may include the argument: 'l' 1 keeps both
        // bytes, while 'l' 0 is cut to "l".
        traceCommand(": setLEDOn");
        reply(Bytes{kKmtAck});
        if (raw.size() >= 2 && (raw[1] == 0 || raw[1] == 1)) {
            setLed(raw[1] == 1);
        } else {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kPrefix, ": setLEDOn wrong command");
        }
    } else {
        return false;
    }
    return true;
}

void CKmtOutputPoint::handleBootloader(const std::string& text, const Bytes& raw)
{
    if (raw.size() >= 3 && raw[0] == 0x40) {
        traceCommand(": setAddress");
        // High byte first: 0x12, 0x34 gives 0x1234.
        m_address = static_cast<std::uint16_t>(raw[1] * 256 + raw[2]);
        reply(Bytes{kKmtAck});
    } else if (raw.size() >= 2 && raw[0] == 'M') {
        traceCommand(": fillBuffer");
        const std::size_t n = raw[1];
        // The length byte counts words of two bytes, and no more is taken than has arrived: length
        // 4 with 6 data bytes gives min(8, 6) = 6. The size check above keeps the subtraction from
        // wrapping.
        const std::size_t given = std::min(2 * n, raw.size() - 2);
        if (m_pageBuffer.size() + given > kPageBufferLimit) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kPrefix,
                      ": fillBuffer refused, the page buffer holds ", static_cast<std::uint32_t>(m_pageBuffer.size()),
                      " bytes already");
            reply(Bytes{kNak});
            return;
        }
        m_pageBuffer.insert(m_pageBuffer.end(), raw.begin() + 2, raw.begin() + 2 + static_cast<std::ptrdiff_t>(given));
        // Answers the length, the address and the address plus the length: address 0x0100 and
        // length 0x10 give 10 01 00 01 10.
        Bytes bytes{static_cast<std::uint8_t>(n)};
        pushWord(bytes, m_address);
        pushWord(bytes, static_cast<std::uint32_t>(m_address + n));
        reply(bytes);
    } else if (text == "m") {
        traceCommand(": pageWrite");
        // Nothing is copied; the filled buffer itself serves as the memory, and reading starts
        // again at its first byte.
        m_readPosition = 0;
        reply(Bytes{kKmtAck});
    } else if (text == "R") {
        traceCommand(": readProgrammMemory");
        const auto at = [this](std::size_t i) { return i < m_pageBuffer.size() ? m_pageBuffer[i] : std::uint8_t{0xFF}; };
        // Each pair goes out with its second byte first: a buffer of 11 22 33 reads as 22 11, then
        // FF 33.
        reply(Bytes{at(m_readPosition + 1), at(m_readPosition)});
        m_readPosition += 2;
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "KMT-Foot im Bootloadermodus, unbekanntes Kommando, Firmware-Download is not yet emulated.");
        reply(Bytes{kKmtAck});
    }
}

// Traces a known command and changes no state, so even "Z" does not switch the mode here.
void CKmtOutputPoint::notConnected(const std::string& text)
{
    for (const CQuietCommand& quiet : kQuietCommands) {
        if (text != quiet.command) continue;
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::In, kPrefix, quiet.text, " - KMTFoot not adjusted");
        return;
    }
}

void CKmtOutputPoint::setLed(bool on)
{
    const double led = on ? 1.0 : 0.0;
    if (led == m_led) return;
    // Stored before the notification, because compute answers m_led; an unchanged LED has returned
    // above and notifies nobody.
    m_led = led;
    notifyChanged();
}

void CKmtOutputPoint::startMeasurement()
{
    if (m_measuring || !m_timer) return;
    m_measuring = true;
    // The previous positions are not reset, so the first frame carries the movement since the last
    // computation.
    m_timer->startPeriodic(10);
}

void CKmtOutputPoint::stopMeasurement()
{
    if (!m_measuring) return;
    m_measuring = false;
    // The timer exists here, since m_measuring becomes true only after startMeasurement has
    // checked for it.
    m_timer->stop();
}

// Each call uses up the movement since the one before, so a "Z" during a measurement takes its
// share away from the next frame.
void CKmtOutputPoint::computeIncrements()
{
    const auto x = static_cast<float>(m_positionX->peekValue());
    const auto y = static_cast<float>(m_positionY->peekValue());
    m_incrementX = increment(x, m_previousX, m_resolutionX->peekValue());
    m_incrementY = increment(y, m_previousY, m_resolutionY->peekValue());
    m_previousX = x;
    m_previousY = y;
}

void CKmtOutputPoint::onTick()
{
    std::lock_guard guard(writer().getLock());
    // A tick may have been waiting for the lock while the measurement was stopped; it must not
    // send a frame any more.
    if (!m_measuring) return;
    if (!connected()) {
        stopMeasurement();
        return;
    }
    computeIncrements();
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Out, ": s");
    // Only the lowest byte of each increment fits the frame: -2 goes out as FE, 300 (0x12C) as 2C.
    reply(Bytes{'s', static_cast<std::uint8_t>(m_incrementX & 0xFF), static_cast<std::uint8_t>(m_incrementY & 0xFF)});
}

}  // namespace PFE
