// Builds the two visual-style registries of the display and chooses the active one: "0", the
// plain look (grey buttons, coloured panels), and "1", the wallpaper look, in which buttons and
// panels let the wallpaper show through and "_wallpaper" panels tile it. The wallpaper is the
// picture of the preview that parameter 335 selects in "ui_wallpapers.zip" (previews "<base>_.png"
// in archive order; the picture "<base>.gif", else "<base>.png"); "1" is active while one could be
// decoded, "0" otherwise. Without the archive or a value of 335 the look does not change. A
// window adapter without a window. Window thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"
#include "ui/UIF/CUIFVisualStyleRegistry.h"

namespace UICUtil {

class CUIVisualStyleFactory : public UICI::IUIWinAdapter,
                              public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    // The wallpaper previews; the value is parameter 335 itself.
    class CModelStyles : public CUIModelFileContainer,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        CModelStyles();
        ~CModelStyles() override;
        float getValue() override;
        void setValue(float value) override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;
    };

    CUIVisualStyleFactory();
    ~CUIVisualStyleFactory() override;

    // The factory has no window: a failed check.
    void close() override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void applyWallpaper();

    UIF::CUIFVisualStyleRegistry* getRegistry(const std::string& name) const;
    UIF::CUIFStreamedBitmapProvider* getWallpaperBitmap() const { return m_wallpaper.get(); }

private:
    void buildRegistries();

    std::map<std::string, std::unique_ptr<UIF::CUIFVisualStyleRegistry>> m_registries;
    MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> m_wallpaper;
};

}  // namespace UICUtil
