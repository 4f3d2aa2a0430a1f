// An IIC device such as the EEPROM behind "IO_IicDevice": addressed reads and writes of byte
// blocks, each completed through an IStreamerClientCB.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IStreamerClientCB;

class IIicDevice : public IIOPoint {
public:
    // The device's size in bytes.
    virtual std::uint32_t getSize() = 0;
    // A transfer without an address: the buffer carries the request and receives the answer.
    // Does nothing unless a device supports it.
    virtual void read(std::uint8_t* buffer, std::uint32_t length, IStreamerClientCB* client);
    // Reads length bytes from the address into the buffer, then calls onReadDone.
    virtual void read(std::uint32_t address, std::uint8_t* buffer, std::uint32_t length,
                      IStreamerClientCB* client) = 0;
    // A write without an address; does nothing unless a device supports it.
    virtual void write(const std::uint8_t* data, std::uint32_t length, IStreamerClientCB* client);
    // Writes length bytes at the address, then calls onWriteDone.
    virtual void write(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
                       IStreamerClientCB* client) = 0;
    // An operation that nothing calls; ignored.
    virtual void transfer(std::uint32_t address, std::uint8_t* buffer, std::uint32_t length,
                          std::uint32_t mode, IStreamerClientCB* client);

    static IIicDevice* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
