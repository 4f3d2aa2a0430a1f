/*
 * Keeps settings, a compressed parameter block, two checked copies of the stitch counter and a
 * service area in one fixed-size image behind an IIC device. The public operations take getLock(),
 * and nearly all then ask isUsable, which on first use formats a blank image or repairs a damaged
 * one. Data goes through readBytes and writeBytes to transfer, which turns the device's
 * asynchronous callbacks into a blocking call. getLock() guards whole operations, while
 * m_transferLock guards only the result of the transfer under way.
 */
#include "persistence/SDD/CEepromDevice.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IIicDevice.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/SDD/CEepromLayout.h"
#include "persistence/SDD/TraceChannel.h"
#include "persistence/SDDI/CStitchCounterData.h"
#include "persistence/SDDWin32/CFileIicDevice.h"
#include "serialisation/SERI/CUtilities.h"

namespace SDD {

using namespace EepromLayout;

namespace {

// Stores the value in four bytes, lowest first, whatever the byte order of the machine: 0x01020304
// becomes 04 03 02 01, and -2 becomes FE FF FF FF. The caller must make sure that at + 4 lies
// within the string.
void putLong(std::string& bytes, std::size_t at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int32_t getLong(const std::string& bytes, std::size_t at)
{
    std::uint32_t bits = 0;
    // The cast to unsigned char keeps a byte such as 0xFF from being sign-extended and setting all
    // the higher bits.
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// The values count from 1 and the bytes from 0, so value 1 goes to offset 0 and value 3 to offset
// 8. readCopy decodes with the same rule, and both must change together.
std::string encode(const SDDI::CStitchCounterData& record)
{
    std::string bytes(kCounterSize, '\0');
    for (int i = 1; i <= SDDI::CStitchCounterData::kValueCount; ++i) putLong(bytes, 4 * (i - 1), record.getValue(i));
    return bytes;
}

// The fields of the stitch counter are left out because a check covers them: writing one alone
// would make its copy fail. They go through readStitchCounter and writeStitchCounter instead.
bool isHeaderField(std::int32_t index)
{
    return index >= 0 && index < kFieldCount && (index < kFirstCounterField || index > kLastCounterField);
}

// The block inflated, at most kMaxParamBlock bytes; false unless the stored bytes are
// exactly one intact zlib stream.
bool inflateBlock(const std::string& stored, std::string& bytes)
{
    std::string out(kMaxParamBlock, '\0');
    // The size of the buffer is also the limit: a stream that inflates to more makes uncompress2
    // fail instead of running over.
    uLongf outSize = kMaxParamBlock;
    uLong inSize = stored.size();
    const int result = ::uncompress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
                                     reinterpret_cast<const Bytef*>(stored.data()), &inSize);
    // uncompress2 leaves in inSize the number of bytes it consumed, so a smaller number means that
    // something follows the stream. On failure bytes keeps its old content.
    if (result != Z_OK || inSize != stored.size()) return false;
    out.resize(outSize);
    bytes.swap(out);
    return true;
}

// A formatted image: magic, version, the initial fields, both counter copies 0 with valid
// checks, no parameter block; the service data erased.
std::string initialImage()
{
    std::string image(kImageSize, '\0');
    std::memcpy(image.data(), kMagic, kMagicSize);
    image[kMagicSize] = static_cast<char>(kVersion);
    putLong(image, fieldOffset(kFieldContrast), kInitialContrast);
    putLong(image, fieldOffset(kFieldBrightness), kInitialBrightness);
    putLong(image, fieldOffset(kFieldResumeStitch), kNoResumeStitch);
    // The checks are computed for the zero values, so that copyHolds and readCopy accept both
    // copies of a fresh image. The size of the parameter block stays 0, which readStoredBlock
    // takes as no block.
    const std::uint32_t emptyCrc = FSAI::crcOfBytes(std::string(kCounterSize, '\0'));
    putLong(image, kPrimaryCrc, static_cast<std::int32_t>(emptyCrc));
    putLong(image, kBackupCrc, static_cast<std::int32_t>(emptyCrc));
    image.replace(kServiceData, kServiceSize, kServiceSize, '\xFF');
    return image;
}

bool copyHolds(const std::string& image, std::uint32_t values, std::uint32_t crc)
{
    // The check is stored through the signed putLong. Casting it back restores the same 32 bits,
    // so checks with the top bit set compare correctly too.
    return static_cast<std::uint32_t>(getLong(image, crc)) == FSAI::crcOfBytes(image.substr(values, kCounterSize));
}

// Writes values and check together so that they cannot disagree. bytes must be exactly
// kCounterSize long, otherwise replace would change the length of the image and shift all that
// follows.
void putCopy(std::string& image, std::uint32_t values, std::uint32_t crc, const std::string& bytes)
{
    image.replace(values, kCounterSize, bytes);
    putLong(image, crc, static_cast<std::int32_t>(FSAI::crcOfBytes(bytes)));
}

// A formatted image that keeps every part of the damaged one whose check still holds within
// its first readable bytes (the rest reads as 0xFF): a counter copy whose crc matches (also
// in place of the other copy when that one fails), a parameter block that inflates, and the
// service data that was read. The header fields have no check of their own; they are kept
// when the layout check or some checked part holds, which shows that the image was
// formatted and is damaged in places only. kept names what was kept.
std::string repairedImage(const std::string& damaged, std::size_t readable, std::string& kept)
{
    // Takes the end of a part, the offset just behind its last byte. With 100 readable bytes a
    // part ending at 100 counts as read and one ending at 101 does not.
    const auto within = [readable](std::uint32_t end) { return end <= readable; };
    std::string image = initialImage();
    const bool layout = within(kHeaderSize) && std::memcmp(damaged.data(), kMagic, kMagicSize) == 0 &&
                        static_cast<unsigned char>(damaged[kMagicSize]) == kVersion;
    const bool primary = within(kPrimaryCrc + 4) && copyHolds(damaged, kPrimaryCounter, kPrimaryCrc);
    const bool backup = within(kBackupCrc + 4) && copyHolds(damaged, kBackupCounter, kBackupCrc);
    // A size field that was not wholly read counts as 0, so the padding is never taken for a size.
    const std::int32_t size = within(kParamData) ? getLong(damaged, kParamSize) : 0;
    std::string block;
    const bool withBlock = size > 0 && static_cast<std::uint32_t>(size) <= kMaxStoredBlock &&
                           within(kParamData + static_cast<std::uint32_t>(size)) &&
                           inflateBlock(damaged.substr(kParamData, static_cast<std::uint32_t>(size)), block);
    std::vector<std::string> parts;
    if (within(kPrimaryCrc) && (layout || primary || backup || withBlock)) {
        image.replace(kHeaderSize, kPrimaryCrc - kHeaderSize, damaged, kHeaderSize, kPrimaryCrc - kHeaderSize);
        parts.push_back("the header fields");
    }
    if (primary || backup) {
        // With both copies valid each keeps its own values, even if they differ. With one valid,
        // both take its values: if only the backup holds, the primary is written from it, and the
        // other way round.
        const std::string counter = damaged.substr(primary ? kPrimaryCounter : kBackupCounter, kCounterSize);
        putCopy(image, kPrimaryCounter, kPrimaryCrc, counter);
        putCopy(image, kBackupCounter, kBackupCrc, backup ? damaged.substr(kBackupCounter, kCounterSize) : counter);
        parts.push_back("the stitch counter");
    } else {
        // The header span copied above runs up to the primary check and can carry damaged counter
        // values with it, so they are set back to zero under a matching check.
        putCopy(image, kPrimaryCounter, kPrimaryCrc, std::string(kCounterSize, '\0'));
    }
    if (withBlock) {
        // The size field lies directly before the block and is copied with it: a block of 100
        // stored bytes moves 104 bytes from kParamSize on.
        const std::uint32_t length = 4 + static_cast<std::uint32_t>(size);
        image.replace(kParamSize, length, damaged, kParamSize, length);
        parts.push_back("the parameter block");
    }
    if (readable > kServiceData) {
        // A part of the service area is kept too: if the readable bytes end 10 bytes into it,
        // those 10 are copied and the rest stays 0xFF from the initial image.
        const std::size_t service = std::min<std::size_t>(readable - kServiceData, kServiceSize);
        image.replace(kServiceData, service, damaged, kServiceData, service);
        parts.push_back(service == kServiceSize ? std::string("the service data")
                                                : "the first " + std::to_string(service) + " bytes of the service data");
    }
    kept.clear();
    for (const std::string& part : parts) kept += (kept.empty() ? "" : ", ") + part;
    if (kept.empty()) kept = "nothing";
    return image;
}

}  // namespace

// Starts on a file device of its own, and device() looks for the real I/O point until it is there.
CEepromDevice::CEepromDevice()
    : m_ownDevice(new SDDWin32::CFileIicDevice), m_device(m_ownDevice.get()), m_lookUpPoint(true)
{
}

// Uses the given device for good. It is not owned here and must outlive this object.
CEepromDevice::CEepromDevice(IOPI::IIicDevice& device) : m_device(&device), m_lookUpPoint(false) {}

// Gives the device to use now. While m_lookUpPoint is set, each call asks for the I/O point again,
// as it may be registered later than this object is made. Once found, the point is kept and not
// looked up again.
IOPI::IIicDevice& CEepromDevice::device()
{
    if (!m_lookUpPoint) return *m_device;
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points == nullptr || !points->existsIOPoint(kPointName)) return *m_device;
    if (IOPI::IIicDevice* point = IOPI::IIicDevice::fromIOPoint(points->getIOPoint(kPointName))) {
        m_device = point;
        m_lookUpPoint = false;
        // The point found is another device than the one used so far, so the next transfer has to
        // start and enable it.
        m_prepared = false;
    }
    return *m_device;
}

CEepromDevice::~CEepromDevice() = default;

void CEepromDevice::onError(std::int32_t code)
{
    {
        std::lock_guard lock(m_transferLock);
        // The code is stored before complete ends the wait, so transfer finds it when it traces
        // the failure. The inner block releases the lock first, because complete takes the same
        // one.
        m_errorCode = code;
    }
    complete(Transfer::Failed);
}

void CEepromDevice::onReadDone()
{
    complete(Transfer::Done);
}

void CEepromDevice::onWriteDone()
{
    complete(Transfer::Done);
}

void CEepromDevice::complete(Transfer result)
{
    std::lock_guard lock(m_transferLock);
    m_transfer = result;
    m_transferDone.notify_all();
}

// Runs one read or write and blocks until the device calls back. There is no time limit, so the
// device must answer each request with a done or an error callback. Callers hold getLock(), since
// m_transfer has room for one transfer at a time.
bool CEepromDevice::transfer(bool writing, std::uint32_t address, unsigned char* buffer, std::uint32_t length)
{
    IOPI::IIicDevice& point = device();
    // If starting or enabling fails, m_prepared stays false and the next transfer tries again.
    if (!m_prepared) m_prepared = point.startup() && point.enable();
    const std::uint32_t size = std::min(point.getSize(), kImageSize);
    // Comparing with size - address avoids the overflow that address + length could have. With a
    // size of 100, address 98 and length 4 are refused because 4 > 2, while length 2 still fits.
    if (!m_prepared || address > size || length > size - address) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CEepromDevice: transfer refused at ", address, ", length ", length);
        return false;
    }
    {
        std::lock_guard lock(m_transferLock);
        // Set before the request starts, because the callback may come before the wait is reached.
        // Setting it later could overwrite the result and leave the wait without an end.
        m_transfer = Transfer::Pending;
    }
    // m_transferLock is not held during the call, so a device that calls back from within read or
    // write can take it in complete.
    if (writing) {
        point.write(address, buffer, length, this);
    } else {
        point.read(address, buffer, length, this);
    }
    std::unique_lock lock(m_transferLock);
    m_transferDone.wait(lock, [this] { return m_transfer != Transfer::Pending; });
    if (m_transfer == Transfer::Done) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CEepromDevice: IIC ",
              writing ? "write" : "read", " failed with code ", m_errorCode, " at ", address);
    return false;
}

bool CEepromDevice::readBytes(std::uint32_t address, std::uint32_t length, std::string& bytes)
{
    // The old content is replaced even when the read fails, so callers must look at the result
    // before they use the bytes.
    bytes.assign(length, '\xFF');
    return transfer(false, address, reinterpret_cast<unsigned char*>(bytes.data()), length);
}

bool CEepromDevice::writeBytes(std::uint32_t address, const std::string& bytes)
{
    // The device takes a buffer that is not const. The copy lives until transfer returns, which is
    // after the device has reported the end.
    std::string copy = bytes;
    return transfer(true, address, reinterpret_cast<unsigned char*>(copy.data()),
                    static_cast<std::uint32_t>(copy.size()));
}

bool CEepromDevice::readLong(std::uint32_t address, std::int32_t& value)
{
    std::string bytes;
    if (!readBytes(address, 4, bytes)) return false;
    value = getLong(bytes, 0);
    return true;
}

bool CEepromDevice::writeLong(std::uint32_t address, std::int32_t value)
{
    std::string bytes(4, '\0');
    putLong(bytes, 0, value);
    return writeBytes(address, bytes);
}

// Tells two kinds of false apart: with readable false the header could not be read and nothing is
// known about the image, with readable true it was read and does not fit. isUsable repairs only in
// the second case.
bool CEepromDevice::hasLayout(bool& readable)
{
    std::string header;
    readable = readBytes(0, kHeaderSize, header);
    return readable && std::memcmp(header.data(), kMagic, kMagicSize) == 0 &&
           static_cast<unsigned char>(header[kMagicSize]) == kVersion;
}

// Decides before each operation whether the image can be worked on. Until m_checked is set, a
// wrong image is formatted or repaired, and a failed attempt is made again at the next call. Once
// it is set, a missing layout is only traced, so an image that was good before is not rewritten
// here.
bool CEepromDevice::isUsable()
{
    if (!m_checked) {
        // A file that holds no whole image is damaged, whatever its first bytes say.
        std::string head;
        std::int64_t length = 0;
        const auto* file = dynamic_cast<const SDDWin32::CFileIicDevice*>(&device());
        // The length is looked at before the header, since a file that was cut short can still
        // begin with a correct magic and version.
        if (file != nullptr && file->readHead(head, length) && length != kImageSize) {
            m_checked = repairMisSized(*file, head, length);
            return m_checked;
        }
    }
    bool readable = false;
    if (hasLayout(readable)) {
        m_checked = true;
        return true;
    }
    // A failed read may pass, so it neither formats nor repairs anything.
    if (!readable) return false;
    if (m_checked) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CEepromDevice: the image has lost its layout");
        return false;
    }
    m_checked = formatOrRepair();
    return m_checked;
}

bool CEepromDevice::formatOrRepair()
{
    std::string image;
    if (!readBytes(0, kImageSize, image)) return false;
    // Blank means one and the same fill byte throughout. An image that mixes 0x00 and 0xFF, or has
    // a single other byte, goes the way of a damaged one and is copied first.
    const auto blank = [&image](char fill) { return image.find_first_not_of(fill) == std::string::npos; };
    if (blank('\0') || blank('\xFF')) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "CEepromDevice: no formatted image found, formatting it");
        return format(true);
    }
    // Nothing is rewritten before the damaged image is kept.
    if (!FSAI::replaceFileBytes(kDamagedCopy, image)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CEepromDevice: the image is damaged and could not be kept as ", kDamagedCopy,
                  "; it is left as it is");
        return false;
    }
    std::string kept;
    const std::string repaired = repairedImage(image, image.size(), kept);
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CEepromDevice: the image is damaged; ",
              "it is kept as ", kDamagedCopy, " and repaired, keeping ", kept);
    return writeBytes(0, repaired);
}

bool CEepromDevice::repairMisSized(const SDDWin32::CFileIicDevice& file, const std::string& head, std::int64_t length)
{
    const std::string held = "the image is damaged, it holds " +
                             (length > kImageSize ? "more than " + std::to_string(kImageSize) : std::to_string(length)) +
                             " bytes, not " + std::to_string(kImageSize);
    // Nothing is rewritten before the damaged file is kept.
    if (!SERI::CUtilities::copyFile(file.getPath(), kDamagedCopy)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CEepromDevice: ", held,
                  ", and could not be kept as ", kDamagedCopy, "; it is left as it is");
        return false;
    }
    // The missing end is padded with 0xFF, and head.size() tells repairedImage where the real
    // bytes stop. An empty file therefore yields the initial image, with nothing kept.
    std::string image = head;
    image.resize(kImageSize, '\xFF');
    std::string kept;
    const std::string repaired = repairedImage(image, head.size(), kept);
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CEepromDevice: ", held, "; it is kept as ",
              kDamagedCopy, " and repaired, keeping ", kept);
    return writeBytes(0, repaired);
}

bool CEepromDevice::format(bool keepServiceData)
{
    // formatOrRepair gets here from operations that already hold this lock, so it must be one that
    // the same thread can take again.
    OSSI::CMutexGuard guard(getLock());
    std::string service(kServiceSize, '\xFF');
    // The service data is read before anything is written. If that fails, the image stays as it
    // was.
    if (keepServiceData && !readBytes(kServiceData, kServiceSize, service)) return false;
    std::string image = initialImage();
    image.replace(kServiceData, kServiceSize, service);
    return writeBytes(0, image);
}

bool CEepromDevice::read(std::int32_t index, std::int32_t& value)
{
    OSSI::CMutexGuard guard(getLock());
    // The index is tested first, so a wrong one is refused without touching the device.
    return isHeaderField(index) && isUsable() && readLong(fieldOffset(index), value);
}

bool CEepromDevice::write(std::int32_t index, std::int32_t value)
{
    OSSI::CMutexGuard guard(getLock());
    return isHeaderField(index) && isUsable() && writeLong(fieldOffset(index), value);
}

// One try at reading the block. retry tells the caller whether another try could help: yes after a
// failed transfer or a block that does not inflate, no when the size field itself says that there
// is no usable block.
bool CEepromDevice::readStoredBlock(std::string& bytes, bool& retry, bool lastTry)
{
    retry = true;
    std::int32_t size = 0;
    if (!isUsable() || !readLong(kParamSize, size)) return false;
    retry = false;
    // Both values mean that no block is there to read, which is no error and leaves no trace.
    if (size == kWriteInProgress || size == 0) return false;
    if (size < 0 || static_cast<std::uint32_t>(size) > kMaxStoredBlock) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CEepromDevice::readParamData: the size of the parameter block in EEPROM is out of range: ", size);
        return false;
    }
    retry = true;
    std::string stored;
    if (!readBytes(kParamData, static_cast<std::uint32_t>(size), stored)) return false;
    if (inflateBlock(stored, bytes)) return true;
    // Said once, when the tries are over.
    if (lastTry) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CEepromDevice::readParamData: the parameter block in EEPROM does not inflate");
    }
    return false;
}

// Makes at most kTries tries, each reading the size anew, and stops early when readStoredBlock
// clears retry. On failure bytes is left as it was.
bool CEepromDevice::readParamData(std::string& bytes)
{
    OSSI::CMutexGuard guard(getLock());
    bool retry = true;
    for (int attempt = 0; attempt < kTries && retry; ++attempt) {
        if (readStoredBlock(bytes, retry, attempt + 1 == kTries)) return true;
    }
    return false;
}

bool CEepromDevice::writeParamData(const std::string& bytes)
{
    OSSI::CMutexGuard guard(getLock());
    // Tests the size before compression, so a block too large as it stands is refused even if it
    // would shrink enough. Data that hardly compresses can grow, which is why the deflated size is
    // tested again below.
    if (kParamSize + bytes.size() > kServiceData) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kOverwriteText);
        return false;
    }
    // compressBound gives the largest size the result can have, so compress2 does not run out of
    // room. Empty input also deflates to some bytes and is stored as a block, not as size 0.
    std::string stored(::compressBound(static_cast<uLong>(bytes.size())), '\0');
    uLongf storedSize = static_cast<uLongf>(stored.size());
    if (::compress2(reinterpret_cast<Bytef*>(stored.data()), &storedSize,
                    reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                    Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    stored.resize(storedSize);
    // The size field and the deflated bytes must both end before the service data.
    if (kParamData + stored.size() > kServiceData) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kOverwriteText);
        return false;
    }
    if (!isUsable()) return false;
    // The size and the block in one transfer: the image is replaced whole, so an
    // interrupted write leaves the old block or the new one, never none.
    std::string sized(4, '\0');
    putLong(sized, 0, static_cast<std::int32_t>(stored.size()));
    return writeBytes(kParamSize, sized + stored);
}

// Reads one copy and tells apart a failed transfer (Unread) and values that do not match their
// check (Failing). The record is filled only for Valid, so a failing copy leaves no half-read
// values in it.
CEepromDevice::CCopy CEepromDevice::readCopy(std::uint32_t values, std::uint32_t crc, SDDI::CStitchCounterData& record)
{
    std::string bytes;
    std::int32_t stored = 0;
    if (!readBytes(values, kCounterSize, bytes) || !readLong(crc, stored)) return CCopy::Unread;
    if (static_cast<std::uint32_t>(stored) != FSAI::crcOfBytes(bytes)) return CCopy::Failing;
    for (int i = 1; i <= SDDI::CStitchCounterData::kValueCount; ++i) record.setValue(i, getLong(bytes, 4 * (i - 1)));
    return CCopy::Valid;
}

CEepromDevice::CCopy CEepromDevice::readCopyWithTries(std::uint32_t values, std::uint32_t crc,
                                                      SDDI::CStitchCounterData& record)
{
    CCopy result = CCopy::Unread;
    // Valid ends the loop at once. Otherwise a Failing once seen stays: Unread, Failing, Unread
    // gives Failing, and three times Unread gives Unread. The callers repair a copy only on
    // Failing.
    for (int attempt = 0; attempt < kTries && result != CCopy::Valid; ++attempt) {
        const CCopy read = readCopy(values, crc, record);
        // One reading that fails its check counts for more than one that was not read.
        if (read != CCopy::Unread || result == CCopy::Unread) result = read;
    }
    return result;
}

bool CEepromDevice::writeCopy(std::uint32_t values, std::uint32_t crc, const SDDI::CStitchCounterData& record)
{
    // The values and their check in one transfer, with what lies between them as it is: the
    // image is replaced whole, so an interrupted write leaves the old copy or the new one.
    const std::uint32_t first = std::min(values, crc);
    const std::uint32_t end = std::max(values + kCounterSize, crc + 4);
    std::string span;
    if (!readBytes(first, end - first, span)) return false;
    const std::string bytes = encode(record);
    span.replace(values - first, kCounterSize, bytes);
    putLong(span, crc - first, static_cast<std::int32_t>(FSAI::crcOfBytes(bytes)));
    return writeBytes(first, span);
}

// Prefers the primary copy and falls back to the backup. A copy that was read but fails its check
// is rewritten from the good one, while a copy that could not be read is left alone. A failed
// repair is traced and does not change the result, since the record is already filled.
bool CEepromDevice::readStitchCounter(SDDI::CStitchCounterData& record)
{
    OSSI::CMutexGuard guard(getLock());
    if (!isUsable()) return false;
    const CCopy primary = readCopyWithTries(kPrimaryCounter, kPrimaryCrc, record);
    if (primary == CCopy::Valid) {
        // A backup copy that fails its check takes the primary copy's values.
        SDDI::CStitchCounterData backup;
        // A valid backup with other values is left as it is: writeStitchCounter without backup
        // moves only the primary on, so the backup may lag behind.
        if (readCopyWithTries(kBackupCounter, kBackupCrc, backup) == CCopy::Failing) {
            const bool repaired = writeCopy(kBackupCounter, kBackupCrc, record);
            QEL_TRACE(traceChannel(), repaired ? TCSI::Level::Warning : TCSI::Level::Error, TCSI::Category::Default,
                      "CEepromDevice: the backup copy of the stitch counter in EEPROM fails its check; ",
                      repaired ? "it is repaired from the primary copy" : "it could not be repaired");
        }
        return true;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kBackupText);
    if (readCopyWithTries(kBackupCounter, kBackupCrc, record) == CCopy::Valid) {
        if (primary == CCopy::Failing) {
            const bool repaired = writeCopy(kPrimaryCounter, kPrimaryCrc, record);
            QEL_TRACE(traceChannel(), repaired ? TCSI::Level::Warning : TCSI::Level::Error, TCSI::Category::Default,
                      "CEepromDevice: the primary copy of the stitch counter in EEPROM fails its check; ",
                      repaired ? "it is repaired from the backup copy" : "it could not be repaired");
        }
        return true;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CEepromDevice: neither copy of the stitch counter in EEPROM is valid");
    return false;
}

bool CEepromDevice::writeStitchCounter(const SDDI::CStitchCounterData& record, bool withBackup)
{
    OSSI::CMutexGuard guard(getLock());
    if (!isUsable()) return false;
    // The short way: one write of the primary without reading it back. The backup keeps the values
    // of the last call that asked for it.
    if (!withBackup) return writeCopy(kPrimaryCounter, kPrimaryCrc, record);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SDDI::CStitchCounterData check;
        // The primary is read back and compared before the backup is touched. If it cannot be
        // written correctly in kTries tries, the backup still holds its earlier values for
        // readStitchCounter to fall back on.
        if (writeCopy(kPrimaryCounter, kPrimaryCrc, record) &&
            readCopy(kPrimaryCounter, kPrimaryCrc, check) == CCopy::Valid && check == record) {
            return writeCopy(kBackupCounter, kBackupCrc, record);
        }
    }
    return false;
}

bool CEepromDevice::readImage(std::string& image)
{
    OSSI::CMutexGuard guard(getLock());
    return isUsable() && readBytes(0, kImageSize, image);
}

bool CEepromDevice::writeImage(const std::string& image)
{
    OSSI::CMutexGuard guard(getLock());
    // The size is tested first, so the comparison of magic and version stays within the string.
    // isUsable is not asked, so a whole image can also replace one that has lost its layout.
    if (image.size() != kImageSize || std::memcmp(image.data(), kMagic, kMagicSize) != 0 ||
        static_cast<unsigned char>(image[kMagicSize]) != kVersion) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CEepromDevice::writeImage: not an image of ", kImageSize, " bytes with the layout");
        return false;
    }
    return writeBytes(0, image);
}

bool CEepromDevice::fixedDataAddress(std::int32_t offset, std::uint32_t& address)
{
    // The last word starts at kServiceSize - 4: an area of 64 bytes would take offsets 0 to 60.
    // Offsets need not be multiples of 4. The test for a negative offset comes first because the
    // cast would turn it into a large number.
    if (offset >= 0 && static_cast<std::uint32_t>(offset) <= kServiceSize - 4) {
        address = kServiceData + static_cast<std::uint32_t>(offset);
        return true;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CEepromDevice: no word of the service data at offset ", offset);
    return false;
}

bool CEepromDevice::readFixedData(std::int32_t offset, std::int32_t& value)
{
    OSSI::CMutexGuard guard(getLock());
    std::uint32_t address = 0;
    return fixedDataAddress(offset, address) && isUsable() && readLong(address, value);
}

bool CEepromDevice::writeFixedData(std::int32_t offset, std::int32_t value)
{
    OSSI::CMutexGuard guard(getLock());
    std::uint32_t address = 0;
    // The address is worked out before the image is checked, so a wrong offset cannot set off a
    // format or a repair.
    return fixedDataAddress(offset, address) && isUsable() && writeLong(address, value);
}

}  // namespace SDD
