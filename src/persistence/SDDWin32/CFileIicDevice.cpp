#include "persistence/SDDWin32/CFileIicDevice.h"

#include <algorithm>
#include <cstring>

#include "io/IOPI/IStreamerClientCB.h"
#include "persistence/FSAI/FileBytes.h"

namespace SDDWin32 {

namespace {

bool inRange(std::uint32_t address, std::uint32_t length, std::uint32_t size)
{
    return address <= size && length <= size - address;
}

}  // namespace

CFileIicDevice::CFileIicDevice(std::string path) : m_path(std::move(path)) {}

void CFileIicDevice::read(std::uint32_t address, unsigned char* buffer, std::uint32_t length,
                          IOPI::IStreamerClientCB* client)
{
    if (!inRange(address, length, kSize) || (buffer == nullptr && length > 0)) {
        if (client != nullptr) client->onError(kErrorOutOfRange);
        return;
    }
    std::string image;
    if (FSAI::readFileBytes(m_path, image, kSize) && image.size() > address) {
        const std::size_t n = std::min<std::size_t>(length, image.size() - address);
        std::memcpy(buffer, image.data() + address, n);
    }
    if (client != nullptr) client->onReadDone();
}

void CFileIicDevice::write(std::uint32_t address, const unsigned char* data, std::uint32_t length,
                           IOPI::IStreamerClientCB* client)
{
    if (!inRange(address, length, kSize) || (data == nullptr && length > 0)) {
        if (client != nullptr) client->onError(kErrorOutOfRange);
        return;
    }
    std::string image;
    if (!FSAI::readFileBytes(m_path, image, kSize)) image.clear();
    // Bytes past the old end of the file read as 0, as in an extended file.
    if (image.size() < address + length) image.resize(address + length, '\0');
    std::memcpy(image.data() + address, data, length);
    const bool stored = FSAI::replaceFileBytes(m_path, image);
    if (client == nullptr) return;
    if (stored) {
        client->onWriteDone();
    } else {
        client->onError(kErrorNotStored);
    }
}

}  // namespace SDDWin32
