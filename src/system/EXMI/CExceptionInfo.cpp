/*
 * Translates between kind codes, names and name-order indices using one table sorted at compile
 * time. Codes are found by a linear scan, because the table is not in code order, and names by
 * binary search. An index is therefore not a code: "EMM_Busy" has code 13 but index 0.
 */
#include "system/EXMI/CExceptionInfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "framework/TCSI/Assertion.h"

namespace EXMI {

namespace {

struct Entry {
    std::int32_t id;
    const char* name;
};

// Must equal the number of rows: with a larger count the missing entries would be zero-filled,
// with a null name that the sort cannot read.
constexpr std::size_t kCount = 32;

// In code order; the table sorts them by name.
constexpr std::array<Entry, kCount> kByCode{{
    {0, "QEL_Info"},
    {1, "QEL_Abort"},
    {2, "QEL_HwError"},
    {3, "QEL_DataError"},
    {4, "QEL_SewError"},
    {5, "QEL_EbyError"},
    {6, "QEL_KmtError"},
    {7, "QEL_UspError"},
    {8, "QEL_ConditionViolation"},
    {9, "QEL_OutOfMemory"},
    {10, "QEL_MemoryPoolEmpty"},
    {11, "QEL_MemoryPoolLow"},
    {12, "EMM_NotAvailable"},
    {13, "EMM_Busy"},
    {14, "EMM_HwError"},
    {15, "SWC_UnsuportedFunction"},
    {16, "SWC_UnavailableXAxis"},
    {17, "PDC_TouchOutOfRange"},
    {18, "MDC_NotReachable"},
    {19, "QEL_ThreadBreak"},
    {20, "QEL_ThreadRunOut"},
    {21, "QEL_PositioningSpeedNotReached"},
    {22, "QEL_GoniometryFailure"},
    {23, "QEL_DataNotFound"},
    {24, "QEL_DataFormatError"},
    {25, "QEL_IllegalSimultaneousMove"},
    {26, "QEL_ThreadWatchdogDeadlineMissed"},
    {27, "QEL_CurrentOverload"},
    {28, "QEL_MainDriveBlocked"},
    {29, "QEL_SerialBufferOverflow"},
    {30, "QEL_DataCatalogError"},
    {31, "QEL_LowMemory"},
}};

// Sorts a copy during compilation, so no start-up order matters and a new row may go anywhere in
// kByCode. Adding one shifts the indices of the names after it.
constexpr std::array<Entry, kCount> sortedByName()
{
    std::array<Entry, kCount> table = kByCode;
    // string_view and strcmp both compare as unsigned bytes, so this order is the one searchByName
    // relies on.
    std::sort(table.begin(), table.end(),
              [](const Entry& a, const Entry& b) { return std::string_view(a.name) < std::string_view(b.name); });
    return table;
}

constexpr std::array<Entry, kCount> kTable = sortedByName();

constexpr const char* kUndefined = "UNDEF";

// The binary search over any table in name order.
std::int16_t searchByName(const Entry* table, std::int32_t count, const char* name)
{
    QEL_ASSERT(count < 0xEFFF);
    std::int16_t low = 0;
    std::int16_t high = static_cast<std::int16_t>(count - 1);
    // For "QEL_HwError" among 32 entries the probes are 15, 7, 11, 13 and 14, where it is found. A
    // missing name makes low pass high; a count of 0 starts with high at -1 and skips the loop.
    while (low <= high) {
        const auto mid = static_cast<std::int16_t>((low + high) / 2);
        const int order = std::strcmp(table[mid].name, name);
        if (order < 0) {
            low = static_cast<std::int16_t>(mid + 1);
        } else if (order > 0) {
            high = static_cast<std::int16_t>(mid - 1);
        } else {
            return mid;
        }
    }
    return -1;
}

}  // namespace

std::string CExceptionInfo::getNameOf(std::int32_t id)
{
    for (const Entry& entry : kTable) {
        if (entry.id == id) return entry.name;
    }
    return kUndefined;
}

std::string CExceptionInfo::getNameAt(std::int16_t index)
{
    // The range is checked before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || index >= static_cast<std::int16_t>(kCount)) return kUndefined;
    return kTable[static_cast<std::size_t>(index)].name;
}

std::int32_t CExceptionInfo::getCount()
{
    return static_cast<std::int32_t>(kCount);
}

std::int16_t CExceptionInfo::findIndex(const char* name)
{
    if (name == nullptr) return -1;
    return searchByName(kTable.data(), getCount(), name);
}

}  // namespace EXMI
