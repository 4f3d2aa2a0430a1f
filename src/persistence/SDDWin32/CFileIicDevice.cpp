/*
 * Serves EEPROM transfers from a file and tells the client, if there is one, the outcome before
 * returning. A read loads the image and copies out the range; a partial write loads it, patches
 * the range and replaces the file. No image is kept between calls, so the file is the only state.
 */
#include "persistence/SDDWin32/CFileIicDevice.h"

#include <algorithm>
#include <memory>
#include <cstring>

#include "io/IOPI/IStreamerClientCB.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"

namespace SDDWin32 {

namespace {

bool inRange(std::uint32_t address, std::uint32_t length, std::uint32_t size)
{
    // Subtracts rather than adds, since a sum could wrap: address 4000 with length 4294967295
    // would give 3999 and pass, whereas here the length is compared with 96.
    return address <= size && length <= size - address;
}

// The image into bytes; a missing file is an empty image, a file that is there but cannot be
// read (or is larger than the device) a failure.
bool readImage(const std::string& path, std::string& image, std::uint32_t size)
{
    // A failed read does not tell a missing file from an unreadable one, so exists() decides;
    // without a file factory it is a failure.
    if (FSAI::readFileBytes(path, image, size)) return true;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    return files != nullptr && !files->exists(path);
}

}  // namespace

CFileIicDevice::CFileIicDevice(std::string path) : m_path(std::move(path)) {}

bool CFileIicDevice::readHead(std::string& head, std::int64_t& length) const
{
    head.clear();
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr || !files->exists(m_path)) return false;
    std::unique_ptr<FSAI::IReader> reader(files->openReader(m_path));
    if (reader == nullptr || !reader->isGood() || !reader->seek(0, FSAI::kFromEnd)) return false;
    // The position at the end is the full length, even when the head is cut: a file of 5000 bytes
    // gives length 5000 and a head of 4096. The seek back to the start must come before the read.
    length = reader->getPosition();
    if (length < 0 || !reader->seek(0, FSAI::kFromStart)) return false;
    head.assign(static_cast<std::size_t>(std::min<std::int64_t>(length, kSize)), '\0');
    if (!head.empty() && reader->read(head.data(), static_cast<std::int32_t>(head.size())) !=
                             static_cast<std::int32_t>(head.size())) {
        head.clear();
        return false;
    }
    return true;
}

void CFileIicDevice::read(std::uint32_t address, unsigned char* buffer, std::uint32_t length,
                          IOPI::IStreamerClientCB* client)
{
    if (!inRange(address, length, kSize) || (buffer == nullptr && length > 0)) {
        if (client != nullptr) client->onError(kErrorOutOfRange);
        return;
    }
    std::string image;
    if (!readImage(m_path, image, kSize)) {
        if (client != nullptr) client->onError(kErrorNotRead);
        return;
    }
    // The test also keeps the subtraction from wrapping. With a file of 100 bytes, address 90 and
    // length 20, only 10 bytes are copied.
    if (image.size() > address) {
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
    // Skipping the old image lets a full write replace a file that is unreadable or too large.
    const bool whole = address == 0 && length == kSize;
    if (!whole && !readImage(m_path, image, kSize)) {
        if (client != nullptr) client->onError(kErrorNotRead);
        return;
    }
    // Bytes past the old end of the file read as 0, as in an extended file.
    if (image.size() < address + length) image.resize(address + length, '\0');
    std::memcpy(image.data() + address, data, length);
    // Done before the client is looked at, so a write without a client is carried out too.
    const bool stored = FSAI::replaceFileBytes(m_path, image);
    if (client == nullptr) return;
    if (stored) {
        client->onWriteDone();
    } else {
        client->onError(kErrorNotStored);
    }
}

}  // namespace SDDWin32
