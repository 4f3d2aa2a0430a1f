/*
 * Plays the embroidery module's side of two serial dialects, one class each. onWritten fetches the
 * machine's bytes, leaves them unanswered while the Connected input is 0, and otherwise handle
 * picks the reply by the first byte. Replies go into the stream reader at once or through
 * supplyLater. The inputs are taken in resolve, which has to run before the rest. Between commands
 * the VX class remembers the frame position and the last move reply, the ANS class the hoop byte
 * and whether module mode is on.
 */
#include "emulator/PFE/CEmbroideryModuleOutputPoints.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "interfaces/UMSI/CMsgUMSDriveState.h"

namespace PFE {

namespace {

constexpr std::uint8_t kAck = 0x06;

// The value as a hoop code when it is one of the codes, else 0.
std::uint8_t hoopCode(const CExpression* hoopType, std::initializer_list<int> codes)
{
    const double value = hoopType->peekValue();
    for (int code : codes) {
        // The comparison is exact: 9.0 gives 9, while 9.5 or a code not in the list gives 0.
        if (value == static_cast<double>(code)) return static_cast<std::uint8_t>(code);
    }
    return 0;
}

std::uint8_t xorOf(CUartOutputPoint::Bytes::const_iterator begin, CUartOutputPoint::Bytes::const_iterator end)
{
    std::uint8_t c = 0;
    for (auto it = begin; it != end; ++it) c = static_cast<std::uint8_t>(c ^ *it);
    return c;
}

CUartOutputPoint::Bytes text(const std::string& s)
{
    return CUartOutputPoint::Bytes(s.begin(), s.end());
}

}  // namespace

// VX

void CEmbroideryModuleVXOutputPoint::resolve()
{
    CUartOutputPoint::resolve();
    m_connected = takeInput("Connected");
    m_hoopType = takeInput("HoopType");
    m_efControl = takeInput("EFControl");
}

// Under the expression lock: the held move reply is only scheduled here.
double CEmbroideryModuleVXOutputPoint::compute()
{
    const double value = m_efControl->getValue();
    if (value == 0.0) {
        // The write path replaces the pending reply in move, so it is read under the same lock.
        std::lock_guard guard(m_moveLock);
        supplyLater(50, m_pendingMoveReply);
    }
    return value;
}

void CEmbroideryModuleVXOutputPoint::onWritten(std::int32_t length)
{
    const Bytes command = fetchCommand(length);
    if (m_connected->peekValue() == 0.0 || command.empty()) return;
    handle(command);
}

void CEmbroideryModuleVXOutputPoint::handle(const Bytes& command)
{
    CStreamReader& out = reader();
    switch (command[0]) {
    case 'C':
    case 'H':
        // The reply carries the command's letter in lower case: 'C' gives 06 'c' 00 00. The
        // position set below is what 'V' and 'W' report until the next move.
        out.supply(Bytes{kAck, static_cast<std::uint8_t>(command[0] == 'C' ? 'c' : 'h'), 0, 0});
        m_frameX = 1671;
        m_frameY = 2000;
        break;
    case 'D':
        move(command, 'd', 2);
        break;
    case 'M':
        // Handled like 'D' but for the letter and one more zero, so the reply has 9 bytes instead
        // of 8.
        move(command, 'm', 3);
        break;
    case 'F':
        out.supply(Bytes{'f', hoopCode(m_hoopType, {15, 13, 10, 9, 5, 4})});
        break;
    case 'G':
        out.supply(Bytes{'g', 0, 0, 0, 0, 0});
        break;
    case 'I': {
        Bytes reply = text("i010011");
        // The check byte covers the seven characters: the digits leave 0x01, and with 'i' (0x69)
        // that makes 0x68.
        reply.push_back(xorOf(reply.begin(), reply.end()));
        out.supply(reply);
        break;
    }
    case 'L':
        if (command.size() >= 2) identity(command[1]);
        break;
    case 'P':
        out.supply(Bytes{kAck, 'p', 0, 0});
        break;
    case 'S':
        out.supply(Bytes{'s', kAck, 'G'});
        break;
    case 'U':
        // A command of another length, or with other letters, gets no answer.
        if (command.size() != 3) break;
        if (command[1] == '1' && (command[2] == 'X' || command[2] == 'Y')) {
            out.supply(Bytes{kAck, 'u', 0, 0});
        } else if (command[1] == '5' && (command[2] == 'X' || command[2] == 'Y' || command[2] == 's')) {
            out.supply(Bytes{kAck});
        }
        break;
    case 'V': {
        // High byte first: 1671 is 0x0687, so the reply is 'v' 06 87, and the last byte is 0x76
        // xor 0x06, which is 0x70.
        const auto high = static_cast<std::uint8_t>((m_frameX >> 8) & 0xFF);
        out.supply(Bytes{'v', high, static_cast<std::uint8_t>(m_frameX & 0xFF), static_cast<std::uint8_t>('v' ^ high)});
        break;
    }
    case 'W': {
        const auto high = static_cast<std::uint8_t>((m_frameY >> 8) & 0xFF);
        out.supply(Bytes{'w', high, static_cast<std::uint8_t>(m_frameY & 0xFF), static_cast<std::uint8_t>('w' ^ high)});
        break;
    }
    case 'X':
    case 'Y':
    case 'Z':
        out.supply(Bytes{kAck});
        break;
    default:
        break;
    }
}

void CEmbroideryModuleVXOutputPoint::move(const Bytes& command, std::uint8_t letter, std::size_t zeros)
{
    // A move needs its letter and four position bytes; a shorter one changes nothing and gets no
    // reply.
    if (command.size() < 5) return;
    // Both coordinates come high byte first: 06 87 gives 6 * 256 + 135 = 1671.
    m_frameX = command[1] * 256 + command[2];
    m_frameY = command[3] * 256 + command[4];
    Bytes reply{letter, command[1], command[2], command[3], command[4]};
    reply.insert(reply.end(), zeros, std::uint8_t{0});
    reply.push_back(xorOf(reply.begin(), reply.end()));
    supplyLater(50, Bytes{kAck});
    std::lock_guard guard(m_moveLock);
    m_pendingMoveReply = reply;
    // The acknowledgement is scheduled with the shorter delay, so that it comes ahead of the move
    // reply. While EFControl is not 0 the reply is just stored, and compute schedules it once the
    // value is 0.
    if (m_efControl->peekValue() == 0.0) supplyLater(150, reply);
}

void CEmbroideryModuleVXOutputPoint::identity(std::uint8_t n)
{
    std::string payload;
    // The number is the raw byte, 1 to 10, not a digit character. Other numbers get no reply.
    switch (n) {
    case 1: payload = "0123456789"; break;
    case 2:
    case 8: payload = "01234567"; break;
    case 3: payload = "1966.03.08"; break;
    case 4: payload = "0123456789abcd"; break;
    case 5: payload = "0123"; break;
    case 6:
    case 7:
    case 9:
    // The count is given because a plain literal would end at its first zero and leave the payload
    // empty.
    case 10: payload = std::string(2, '\0'); break;
    default: return;
    }
    Bytes reply{kAck, 'l'};
    if (n == 5) reply.push_back('.');
    // Index of the first byte the check covers. Normally it is 3, past the number, so just the
    // payload counts. For 5 the added '.' makes the size 3 and the number is included: 05 with
    // "0123", whose bytes cancel out, gives 05.
    const std::size_t checked = reply.size() + (n == 5 ? 0 : 1);
    reply.push_back(n);
    reply.insert(reply.end(), payload.begin(), payload.end());
    reply.push_back(xorOf(reply.begin() + static_cast<std::ptrdiff_t>(checked), reply.end()));
    reader().supply(reply);
}

// ANS

void CEmbroideryModuleANSOutputPoint::resolve()
{
    CUartOutputPoint::resolve();
    m_connected = takeInput("Connected");
    m_freearmAttached = takeInput("FreearmAttached");
    m_hoopType = takeInput("HoopType");
    m_efControl = takeInput("EFControl");
}

void CEmbroideryModuleANSOutputPoint::onWritten(std::int32_t length)
{
    const Bytes command = fetchCommand(length);
    if (m_connected->peekValue() == 0.0) {
        // Module mode is forgotten when a command comes while disconnected, so '4' has to be sent
        // again before 'A' is answered.
        m_moduleMode = false;
        return;
    }
    if (!command.empty()) handle(command);
}

void CEmbroideryModuleANSOutputPoint::hoopReply()
{
    // Bit 0x40 is set in every hoop reply and 0x80 marks the attached freearm: code 15 gives 0x4F
    // without it and 0xCF with it.
    auto byte = static_cast<std::uint8_t>(m_hoopByte | 0x40);
    if (m_freearmAttached->peekValue() != 0.0) byte = static_cast<std::uint8_t>(byte | 0x80);
    reader().supply(Bytes{byte});
}

void CEmbroideryModuleANSOutputPoint::handle(const Bytes& command)
{
    CStreamReader& out = reader();
    // Compared as a whole before the switch, which has no case for 'R': other commands with that
    // letter stay unanswered.
    if (command == text("RK70")) {
        out.supply(text("RK70OE"));
        return;
    }
    switch (command[0]) {
    case '4':
        out.supply(Bytes{kAck});
        m_moduleMode = true;
        break;
    case 'A':
        // Repeats the code stored by the last 'C' or 'F' without looking at HoopType again; the
        // freearm bit is read afresh.
        if (m_moduleMode) hoopReply();
        break;
    case 'C':
    case 'F':
        // The codes differ from the VX list: 11 and 7 are known here, 10 and 4 are not.
        m_hoopByte = hoopCode(m_hoopType, {15, 13, 11, 9, 7, 5});
        hoopReply();
        break;
    case 'D':
        out.supply(Bytes{kAck});
        // A second acknowledgement follows later when the last drive state is 0; otherwise the
        // first is the whole answer.
        if (UMSI::CMsgUMSDriveState::getLastState() == 0) supplyLater(100, Bytes{kAck});
        break;
    case 'E': {
        if (command.size() < 2) break;
        Bytes reply;
        switch (command[1]) {
        // Leaves the reply empty, so that the answer is the closing 'O' alone.
        case 'B': break;
        case '1': reply = text("0123498765"); break;
        case '2':
        case '3': reply = text("08.03.1966"); break;
        case '6':
        case '7': reply = text("01.00"); break;
        case '8':
        // The parentheses matter: this is four zero bytes, where braces would give the two bytes 4
        // and 0.
        case '9': reply = Bytes(4, 0); break;
        case 'A': reply = Bytes(1, 0); break;
        // Returns instead of breaking, since a break would leave just the inner switch and send a
        // lone 'O'.
        default: return;
        }
        reply.push_back('O');
        out.supply(reply);
        break;
    }
    case 'H':
        out.supply(text("O"));
        break;
    case 'P':
        // Answered when sent alone; with further bytes it is ignored.
        if (command.size() == 1) out.supply(Bytes{kAck});
        break;
    case 'S':
        out.supply(text("SBOS"));
        break;
    case 'V':
        out.supply(text("V15"));
        break;
    case 'X':
    case 'Y':
    case 'Z':
    case 'q':
    case 'x':
    case 'y':
        out.supply(Bytes{kAck});
        break;
    default:
        break;
    }
}

}  // namespace PFE
