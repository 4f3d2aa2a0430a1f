// The logic half of the welcome screen: the application status that selects its card (0 at
// construction, 1 while the main application starts, 3 once started, 4 while the welcome text
// is "DEBUG", which only 2 or 3 leave), the status text (at most 99 characters) and the action
// that asks for the initial mode. The main UI's welcome window builds and closes itself.
// Window thread.
#pragma once

#include <array>
#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICUtil/CUIActionEnterInitialMode.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class IUIWinWelcome : public UICI::IUIWinAdapter {
public:
    static constexpr std::int32_t kDebugStatus = 4;
    static constexpr std::size_t kMaxStatusText = 99;

    // The adapter's status, 0 to 4; a failed check without an adapter.
    class CModelAppStatus : public UIF::CUIFValueModel {
    public:
        explicit CModelAppStatus(IUIWinWelcome* welcome);
        float getValue() override;
        float getNumericValue() override { return getValue(); }
        float getMax() override { return float(kDebugStatus); }

    private:
        IUIWinWelcome* m_welcome;
    };

    IUIWinWelcome();
    ~IUIWinWelcome() override;

    std::int32_t getAppStatus() const { return m_status; }
    // Keeps 4 against 0 and 1; notifies a changed status.
    void setAppStatus(std::int32_t status);
    // Null keeps the text; exactly "DEBUG" sets status 4; always notifies the text's observers.
    void setStatusText(const char* text);
    const char* getStatusText() const { return m_statusText.data(); }

    UIF::CUIFValueModel* getModelAppStatus() const { return m_statusModel.get(); }
    UIF::CUIFPresentationModel* getModelStatusText() const { return m_statusTextModel.get(); }
    UIF::IUIFActionCB* getActionEnterInitialMode() const { return m_enterInitialMode.get(); }

private:
    std::int32_t m_status = 0;
    std::array<char, kMaxStatusText + 1> m_statusText{};
    MMU::CRcPtr<CUIActionEnterInitialMode> m_enterInitialMode;
    MMU::CRcPtr<CModelAppStatus> m_statusModel;
    MMU::CRcPtr<UIF::CUIFSimpleTextPresentationModel> m_statusTextModel;
};

}  // namespace UICUtil
