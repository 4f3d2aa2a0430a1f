// The lower-thread observer's controller on the IIC bus ("VxAtmelOutputPoint"): attributes
// "PointId" and "Description", inputs "BobbinCaseCover", "HookSwingPosition", "LtoAbCounter"
// and "LtoCSignal" (only the counter is read). Its value is 0.
//
// A read without an address runs the command in the buffer's first byte and puts the reply at
// the start of the buffer (never past its length): 0x40 a-low a-high selects (and makes) the
// page of address a; "M" n data writes n bytes (at most the page's 64) to the page from its
// start; "R" reads the next two bytes of the page (0xFF past its end or without a page); "A"
// the version "A0100"; "S", "L", "w", "e", "m" their short answers; any other byte leaves the
// buffer. A read with an address fills the status frame 00 00 10 05 and the counter + 10000
// (4 bytes, low byte first; the counter goes on across a wrap of LtoAbCounter, 255 at a time),
// then zeros, as far as the buffer reaches. Both call onReadDone. A write with an address only
// traces a counter reset request (bit 0 of its first byte) and is never confirmed; a write
// without an address does nothing. The device has no size (0).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "emulator/PFE/COutputPoints.h"

namespace PFE {

class CVxAtmelOutputPoint : public CIicDeviceOutputPoint {
    QEL_EXPRESSION_TYPE("VxAtmelOutputPoint");

    static constexpr std::size_t kPageSize = 64;

    void resolve() override;

    std::uint32_t getSize() override { return 0; }
    void read(std::uint8_t* buffer, std::uint32_t length, IOPI::IStreamerClientCB* client) override;
    void read(std::uint32_t address, std::uint8_t* buffer, std::uint32_t length, IOPI::IStreamerClientCB* client) override;
    void write(const std::uint8_t*, std::uint32_t, IOPI::IStreamerClientCB*) override {}
    void write(std::uint32_t address, const std::uint8_t* data, std::uint32_t length, IOPI::IStreamerClientCB* client) override;

private:
    using CPage = std::array<std::uint8_t, kPageSize>;

    CExpression* m_bobbinCaseCover = nullptr;
    CExpression* m_hookSwingPosition = nullptr;
    CExpression* m_ltoAbCounter = nullptr;
    CExpression* m_ltoCSignal = nullptr;
    std::mutex m_lock;
    std::int32_t m_lastCounter = 0;
    std::int32_t m_counterOffset = 0;
    std::uint16_t m_readIndex = 0;
    std::map<std::uint16_t, CPage> m_pages;
    std::uint16_t m_currentAddress = 0;
    CPage* m_currentPage = nullptr;
};

}  // namespace PFE
