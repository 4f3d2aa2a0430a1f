// The events of the common UI package (ids 13001 to 13031): requests and answers for the
// storage-device catalogue, the message-box service and the audio output device. Each class
// is true for its own id only; counted payloads (tokens, counted pointers) are held until the
// event goes, raw pointers and numbers are kept as they are. All come from the general heap
// but evUICUtilMIEValueChanged, which has a pool of 30 blocks.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "ui/UICI/CUIConfirmationToken.h"

namespace SDDI {
class ILogicDevice;
}

namespace UICI {
class CMsgUICMessageBoxShow;
}

namespace UICUtil {

namespace detail {

template <std::int16_t Id>
struct TEmpty : OXF::OMEventOf<Id> {};

template <std::int16_t Id>
struct TToken : OXF::OMEventOf<Id> {
    explicit TToken(UICI::CUIConfirmationTokenPtr token) : token(std::move(token)) {}
    UICI::CUIConfirmationTokenPtr token;
};

template <std::int16_t Id, class T>
struct TCounted : OXF::OMEventOf<Id> {
    explicit TCounted(MMU::CRcPtr<T> pointee) : pointee(std::move(pointee)) {}
    MMU::CRcPtr<T> pointee;
};

template <std::int16_t Id>
struct TText : OXF::OMEventOf<Id> {
    explicit TText(std::string text) : text(std::move(text)) {}
    std::string text;
};

}  // namespace detail

using evUICUtilInitialize = detail::TToken<13001>;
using evUICUtilDeinitialize = detail::TToken<13002>;
using evUICUtilTerminate = detail::TEmpty<13003>;

// The device name is kept, not copied: the sender's text must outlive the event.
struct evUICUtilSDAcquire : OXF::OMEventOf<13004> {
    evUICUtilSDAcquire(const char* deviceName, MMU::CRcPtr<PARI::CParameter> searchProperty, bool notify)
        : deviceName(deviceName), searchProperty(std::move(searchProperty)), notify(notify)
    {
    }
    const char* deviceName;
    MMU::CRcPtr<PARI::CParameter> searchProperty;
    bool notify;
};

struct evUICUtilSDReceiveDevice : OXF::OMEventOf<13005> {
    explicit evUICUtilSDReceiveDevice(SDDI::ILogicDevice* device) : device(device) {}
    SDDI::ILogicDevice* device;
};

using evUICUtilDevicePassivated = detail::TEmpty<13006>;
using evUICUtilDeviceActivated = detail::TEmpty<13007>;
using evUICUtilPCCReceiveFolder = detail::TCounted<13008, PCC::CCatalogFolder>;
using evUICUtilSDOpenCatalogEntryReader = detail::TCounted<13009, PCC::CCatalogEntry>;
using evUICUtilSDReceiveReader = detail::TCounted<13010, SDDI::CDeviceCatalogReader>;
using evUICUtilPCCOpenFolder = detail::TCounted<13011, PCC::CCatalogFolder>;

struct evUICUtilMIEValueChanged : OXF::OMEventOf<13012> {
    QEL_DECLARE_POOL(evUICUtilMIEValueChanged);

    explicit evUICUtilMIEValueChanged(std::int32_t value) : value(value) {}
    static std::uint32_t getFreeCount() { return getPool().getFreeCount(); }
    std::int32_t value;
};

using evUICUtilPCCCatalogChanged = detail::TCounted<13013, PCC::CCatalogFolder>;

struct evUICUtilSDCreateCatalogEntry : OXF::OMEventOf<13014> {
    evUICUtilSDCreateCatalogEntry(std::string name, MMU::CRcPtr<SDDI::CEntryProperties> properties)
        : name(std::move(name)), properties(std::move(properties))
    {
    }
    std::string name;
    MMU::CRcPtr<SDDI::CEntryProperties> properties;
};

using evUICUtilSDError = detail::TEmpty<13015>;
using evUICUtilPCCReceiveEntry = detail::TCounted<13016, PCC::CCatalogEntry>;
using evUICUtilSDOpenCatalogEntryWriter = detail::TCounted<13017, PCC::CCatalogEntry>;
using evUICUtilSDReceiveWriter = detail::TCounted<13018, SDDI::CDeviceCatalogWriter>;
using evUICUtilSDDeleteCatalogEntry = detail::TText<13019>;
using evUICUtilSDSuccess = detail::TEmpty<13020>;

struct evUICUtilSDChangeCatalogEntry : OXF::OMEventOf<13021> {
    evUICUtilSDChangeCatalogEntry(MMU::CRcPtr<PCC::CCatalogEntry> entry, MMU::CRcPtr<SDDI::CEntryProperties> properties,
                                  bool discard)
        : entry(std::move(entry)), properties(std::move(properties)), discard(discard)
    {
    }
    MMU::CRcPtr<PCC::CCatalogEntry> entry;
    MMU::CRcPtr<SDDI::CEntryProperties> properties;
    bool discard;
};

using evUICUtilSDReceiveEntryName = detail::TText<13022>;
using evUICUtilSDMakeUniqueEntryName = detail::TEmpty<13023>;

struct evUICUtilSDOverwriteCatalogEntry : OXF::OMEventOf<13024> {
    evUICUtilSDOverwriteCatalogEntry(MMU::CRcPtr<PCC::CCatalogEntry> entry, MMU::CRcPtr<SDDI::CEntryProperties> properties)
        : entry(std::move(entry)), properties(std::move(properties))
    {
    }
    MMU::CRcPtr<PCC::CCatalogEntry> entry;
    MMU::CRcPtr<SDDI::CEntryProperties> properties;
};

using evUICUtilSDDeleteAllCatalogEntries = detail::TEmpty<13025>;
using evUICUtilFinished = detail::TEmpty<13026>;
using evUICUtilSDEmptyAllCatalogEntries = detail::TEmpty<13027>;
using evUICUtilTestSoundOn = detail::TEmpty<13028>;
using evUICUtilTestSoundOff = detail::TEmpty<13029>;

// The sender holds a reference on the show request until its box is done.
struct evUICUtilMessageBoxShow : OXF::OMEventOf<13030> {
    explicit evUICUtilMessageBoxShow(const UICI::CMsgUICMessageBoxShow* show) : show(show) {}
    const UICI::CMsgUICMessageBoxShow* show;
};

using evUICUtilSDDeleteAllCatalogEntriesRecursively = detail::TEmpty<13031>;

}  // namespace UICUtil
