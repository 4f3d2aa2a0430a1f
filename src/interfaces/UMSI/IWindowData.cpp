/*
 * Holds the one installed window data object in an atomic pointer and forwards the static queries
 * to it.
 */
#include "interfaces/UMSI/IWindowData.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace UMSI {

namespace {
std::atomic<IWindowData*> s_instance{nullptr};
}

IWindowData::IWindowData()
{
    IWindowData* none = nullptr;
    // The exchange succeeds only while nothing is installed, so a second object never replaces the
    // first.
    if (!s_instance.compare_exchange_strong(none, this)) TCSI::assertionFailed("iwindowdata", __LINE__);
}

IWindowData::~IWindowData()
{
    IWindowData* self = this;
    // Clears the pointer only if it names this object; destroying a second one leaves the first
    // installed.
    s_instance.compare_exchange_strong(self, nullptr);
}

bool IWindowData::queryWindowLimits(const std::string& windowName, std::int16_t& start, std::int16_t& stop)
{
    IWindowData* data = s_instance.load();
    return data != nullptr && data->getWindowLimits(windowName, start, stop);
}

std::int16_t IWindowData::queryWindowSize(const std::string& windowName)
{
    IWindowData* data = s_instance.load();
    return data != nullptr ? data->getWindowSize(windowName) : std::int16_t(-1);
}

}  // namespace UMSI
