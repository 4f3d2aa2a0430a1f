/*
 * Collects sensor samples in memory and turns them into three log files in one go. add() takes the
 * items, and write() has text() and stitches() walk the same vector before writeFile() puts each
 * result on the card. Writing removes nothing, so without clear() the next log repeats the earlier
 * samples. The filter pointers are followed while the text is built, so those calculations must
 * still exist when write() runs.
 */
#include "machine/ASL/CDataLogger.h"

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "machine/ASL/SpeedFilters/IKMTSpeedCalculation.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"

namespace ASL {

namespace {

// The pool is made on first use and never deleted, so items can still be freed while static
// objects are being destroyed at exit.
MMU::CPagedPool& itemPool()
{
    static MMU::CPagedPool* const pool = new MMU::CPagedPool(sizeof(CDataLoggerItem));
    return *pool;
}
[[maybe_unused]] MMU::CPagedPool& s_itemPool = itemPool();

constexpr const char* kColumns =
    "SLum\tDX\tDY\tDX2\tDY2\tNPos\tRPM1\tRPM2\tRPMTarget\tCurrent RPM\tFilter\tRPMSensor\tSamples Sensor1\tSamples "
    "Sensor2\r\n";

std::string path(std::int32_t number, const char* suffix)
{
    return "PC_CARD\\KMTLog" + std::to_string(number) + suffix;
}

// The effective value of KMT_FILTER_SET_IDX, -1 without one.
std::int32_t filterSetIndex()
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter =
        PARI::CMsgPARParameterChanged::getLastParameter(CDataLogger::kFilterSetIdxId);
    if (parameter.isNull()) return -1;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() ? value->getLong() : -1;
}

}  // namespace

void* CDataLoggerItem::operator new(std::size_t size)
{
    // The pool hands out blocks of exactly this size, so a larger derived item must not be
    // allocated through it.
    QEL_ASSERT(size == sizeof(CDataLoggerItem));
    return itemPool().allocate();
}

void CDataLoggerItem::operator delete(void* block)
{
    itemPool().free(block);
}

CDataLogger::CDataLogger()
{
    m_items.reserve(1000);
}

CDataLogger::~CDataLogger()
{
    clear();
}

void CDataLogger::add(CDataLoggerItem* item)
{
    // The caller has already given the item away, so a dropped one is deleted here. m_full keeps
    // the trace to one until clear() resets it.
    if (m_items.size() >= kMaxItems) {
        if (!m_full) trace(TCSI::Level::Error, "CDataLogger: the log holds ", static_cast<std::uint32_t>(kMaxItems), " samples, more are dropped");
        m_full = true;
        delete item;
        return;
    }
    m_items.push_back(item);
}

void CDataLogger::clear()
{
    for (CDataLoggerItem* item : m_items) delete item;
    m_items.clear();
    m_full = false;
}

void CDataLogger::setResolution(float x, float y)
{
    m_resolutionX = x;
    m_resolutionY = y;
}

std::string CDataLogger::textFileName(std::int32_t number)
{
    return path(number, ".txt");
}

std::string CDataLogger::text() const
{
    std::string text = "XRes: ";
    UTIL::appendFixed(text, m_resolutionX, 6);
    text += " YRes: ";
    UTIL::appendFixed(text, m_resolutionY, 6);
    text += " FilterSetIdx: " + std::to_string(filterSetIndex()) + "\r\n";
    text += kColumns;
    for (const CDataLoggerItem* item : m_items) {
        // The values follow the order of kColumns. The filter name stands between the two loops,
        // the first putting a tab after each number and the second before, so no line ends in a
        // tab.
        for (const std::int32_t value : {item->stitchLengthUm, item->dx, item->dy, item->dx2, item->dy2,
                                         item->needlePosition, item->rpm1, item->rpm2, item->rpmTarget, item->currentRpm}) {
            UTIL::appendNumber(text, value);
            text += '\t';
        }
        text += item->filter != nullptr ? item->filter->getFilterName() : std::string("?");
        for (const std::int32_t value : {item->rpmSensor, item->samplesSensor1, item->samplesSensor2}) {
            text += '\t';
            UTIL::appendNumber(text, value);
        }
        text += "\r\n";
    }
    return text;
}

std::string CDataLogger::stitches(bool secondSensor) const
{
    std::string bytes;
    for (const CDataLoggerItem* item : m_items) {
        const std::int32_t x = secondSensor ? item->dx2 : item->dx;
        const std::int32_t y = secondSensor ? item->dy2 : item->dy;
        if (x == 0 && y == 0) continue;
        // Keeps the low byte in two's complement: -3 becomes 0xFD. Values from -128 to 127 survive
        // this unchanged.
        bytes += static_cast<char>(static_cast<std::uint8_t>(x & 0xFF));
        bytes += static_cast<char>(static_cast<std::uint8_t>(y & 0xFF));
    }
    return bytes;
}

void CDataLogger::writeFile(const std::string& name, const std::string& content)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    MMU::CRcPtr<FSAI::IWriter> writer(files != nullptr ? files->openWriter(name, true) : nullptr);
    bool written = !writer.isNull() && writer->isGood();
    if (written) {
        written = writer->write(content.data(), static_cast<std::int32_t>(content.size())) ==
                  static_cast<std::int32_t>(content.size());
        // close() stands on the left of && so that the file is closed even after a short write.
        written = writer->close() && written;
    }
    if (!written) trace(TCSI::Level::Error, "Failed to create LogFile: ", name);
}

void CDataLogger::write()
{
    // With the texts of logs 1 and 2 on the card, a fresh logger moves on to 3.
    if (FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance()) {
        while (files->exists(textFileName(m_fileNumber))) ++m_fileNumber;
    }
    writeFile(textFileName(m_fileNumber), text());
    writeFile(path(m_fileNumber, ".exp"), stitches(false));
    writeFile(path(m_fileNumber, "_Sensor2.exp"), stitches(true));
    ++m_fileNumber;
}

}  // namespace ASL
