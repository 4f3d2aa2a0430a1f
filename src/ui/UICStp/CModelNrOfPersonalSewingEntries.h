// The number of the user's stored personal sewing entries, for the setup screen: the entries of
// the MyCombination catalogue's shown folder that carry a thumbnail (QEL_THUMBNAIL with a
// value) plus every entry of the storage device "Personal" in all its folders, recounted
// whenever a bound widget is customised; enabled while it is not 0.
//
// The Personal device is counted on a helper thread of its own, and the window thread waits
// for it at most kCountWaitMs: a slow device leaves the last count of Personal (0 at first) in
// the total, and a count that comes late is taken at the next customisation. At most one count
// runs at a time.
//
// Window thread; reference counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {
class CUIStorageDeviceCatalog;
}

namespace UICStp {

class CModelNrOfPersonalSewingEntries : public UIF::CUIFValueModel {
public:
    static constexpr std::int32_t kThumbnailProperty = 44;
    static constexpr const char* kPersonalDevice = "Personal";
    static constexpr std::chrono::milliseconds kCountWaitMs{500};

    // Neither catalogue is owned; the personal catalogue is kept, not counted from.
    CModelNrOfPersonalSewingEntries(UICUtil::CUIStorageDeviceCatalog* personal, UICUtil::CUIStorageDeviceCatalog* myCombination);
    ~CModelNrOfPersonalSewingEntries() override;

    float getValue() override { return float(m_count); }
    float getNumericValue() override { return getValue(); }
    bool isEnabled() override { return m_count != 0; }
    void customizeWidget(UIF::CUIFWidget* widget) override;

    std::int32_t getCount() const { return m_count; }
    // Recounts as customizeWidget does.
    void recount();

private:
    struct CCount;

    std::int32_t countPersonal();

    std::int32_t m_count = 0;
    UICUtil::CUIStorageDeviceCatalog* m_myCombination;
    UICUtil::CUIStorageDeviceCatalog* m_personal;
    std::shared_ptr<CCount> m_running;
    std::int32_t m_lastPersonal = 0;
};

}  // namespace UICStp
