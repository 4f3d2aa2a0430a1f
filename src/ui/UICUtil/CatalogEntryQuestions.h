// What the storage screens ask about a catalogue entry before they change it: a confirmation
// box showing the entry's name and stored picture, asked while the system mode is locked, and
// the entry in the form the catalogue writes.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

namespace UICUtil {

// The box's answer; without a box to ask, nothing is confirmed.
std::int32_t askAboutEntry(std::int32_t kind, const PCC::CCatalogEntry& entry);

CUIStorageDeviceCatalog::CEntryPtr writableEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry);

}  // namespace UICUtil
