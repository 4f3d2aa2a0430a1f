// A snapshot of the registered devices in the device manager's order. Deleting it leaves
// the devices alone.
#pragma once

#include <cstddef>
#include <vector>

namespace SDDI {

class ILogicDevice;

class CDeviceEnumerator {
public:
    explicit CDeviceEnumerator(std::vector<ILogicDevice*> devices) : m_devices(std::move(devices)) {}

    bool hasNext() const { return m_next < m_devices.size(); }
    // The current device, then the next; null after the last.
    ILogicDevice* next() { return hasNext() ? m_devices[m_next++] : nullptr; }

private:
    std::vector<ILogicDevice*> m_devices;
    std::size_t m_next = 0;
};

}  // namespace SDDI
