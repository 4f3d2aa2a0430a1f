// What the storage screens ask about a catalogue entry before they change it: a confirmation
// box showing the entry's name and stored picture, asked while the system mode is locked, and
// the entry in the form the catalogue writes; and the box they post when a design does not fit.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

namespace UICUtil {

// The entry property "read only" and the boxes that ask before an overwrite and a delete.
inline constexpr std::int32_t kReadOnlyEntryProperty = 78;
inline constexpr std::int32_t kOverwriteEntryBox = 11;
inline constexpr std::int32_t kDeleteEntryBox = 7;

// The box's answer; without a box to ask, nothing is confirmed.
std::int32_t askAboutEntry(std::int32_t kind, const PCC::CCatalogEntry& entry);

CUIStorageDeviceCatalog::CEntryPtr writableEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry);

inline constexpr const char* kStorageFullText = "Not enough free Storage-Space! Can NOT save Design!";
inline constexpr const char* kStorageFullKey = "QEL_ERROR_NOT_ENOUGH_FREE_STORAGE_SPACE";

// Posts the full-storage message box on the application bus; without a bus nothing is shown.
void postStorageFull();

}  // namespace UICUtil
