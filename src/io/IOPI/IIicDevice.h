// An IIC device point (the machine's EEPROM): byte transfers at an address, each reported
// through an IStreamerClientCB.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IStreamerClientCB;

class IIicDevice : public IIOPoint {
public:
    // The point as an IIC device, or null when it is null or of another kind.
    static IIicDevice* fromIOPoint(IIOPoint* point);

    // The device's size in bytes.
    virtual std::uint32_t getSize() = 0;
    // A transfer without an address; the base does nothing.
    virtual void read(unsigned char* buffer, std::uint32_t length, IStreamerClientCB* client);
    // Reads length bytes from the address into the buffer, then calls onReadDone.
    virtual void read(std::uint32_t address, unsigned char* buffer, std::uint32_t length,
                      IStreamerClientCB* client) = 0;
    // A transfer without an address; the base does nothing.
    virtual void write(const unsigned char* data, std::uint32_t length, IStreamerClientCB* client);
    // Writes length bytes at the address, then calls onWriteDone.
    virtual void write(std::uint32_t address, const unsigned char* data, std::uint32_t length,
                       IStreamerClientCB* client) = 0;
    // Ignored by the base; nothing calls it.
    virtual void transfer(std::uint32_t address, unsigned char* buffer, std::uint32_t length,
                          std::uint32_t mode, IStreamerClientCB* client);
};

}  // namespace IOPI
