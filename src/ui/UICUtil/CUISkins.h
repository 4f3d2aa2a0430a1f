// Skins and wallpaper textures. A skin is an archive "ui_skin_<n>.zip" of the data root holding
// pictures that replace those of "ui_graphics.zip", a preview "skin_preview.png", texture
// previews "wallpapertexturesmall<NN>.png" and textures "wallpapertexture<NN>.png". Parameter
// 335 holds skin x 100 + texture. The two list models show the installed skins and the current
// skin's textures and change 335 when one is picked; the process-wide background model gives
// full-screen panels the current texture as their wallpaper. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUISkins {
public:
    // The skin and texture numbers of a value of 335 (a result <= 0 is 1).
    static std::int32_t skinOf(std::int32_t value);
    static std::int32_t textureOf(std::int32_t value);
    // The effective value of the last announced 335; false when there is none.
    static bool currentValue(std::int32_t& value);

    // One entry of a list: its number as text and a preview picture.
    class CEntryModel : public UIF::CUIFDefaultPresentationModel {
    public:
        CEntryModel(std::string archiveName, std::int32_t number);
        UIF::IUIFTextProvider* getValueTextProvider() override;
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        const std::string& getArchiveName() const { return m_archiveName; }
        std::int32_t getNumber() const { return m_number; }

    protected:
        // The preview's "archive|member" paths to try, in order.
        virtual std::vector<std::string> previewPaths() const = 0;

    private:
        std::string m_archiveName;
        std::int32_t m_number;
        MMU::CRcPtr<UIF::IUIFTextProvider> m_text;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_preview;
    };

    // A sorted list of entries whose value is the index of the current one; it follows 335.
    class CModelEntries : public UIF::CUIFValueModel,
                          public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                          public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        CModelEntries();
        ~CModelEntries() override;
        float getMax() override;
        float getMin() override { return 0.0f; }
        UIF::CUIFPresentationModel* getItemModel(float value) override;
        float getValue() override;
        void setValue(float value) override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;

    protected:
        void clear();
        // Fills the list when it is empty.
        virtual void scan() = 0;
        // The entry number that the value of 335 selects.
        virtual std::int32_t numberOf(std::int32_t value) const = 0;
        // The value of 335 for entry number n.
        virtual std::int32_t valueFor(std::int32_t number) const = 0;
        void append(CEntryModel* entry);
        void sort();

        std::vector<CEntryModel*> m_entries;
    };

    class CModelThemes : public CModelEntries {
    public:
        class CThemePresentationModel;

    protected:
        void scan() override;
        std::int32_t numberOf(std::int32_t value) const override { return skinOf(value); }
        std::int32_t valueFor(std::int32_t number) const override;
    };

    class CModelTextures : public CModelEntries {
    public:
        class CTexturePresentationModel;
        void receive(const PARI::CMsgPARParameterChanged& message) override;

    protected:
        void scan() override;
        std::int32_t numberOf(std::int32_t value) const override { return textureOf(value); }
        std::int32_t valueFor(std::int32_t number) const override;
    };

    // The current texture as the wallpaper of the panels that use this model.
    class CBackgroundImagePresentationModel : public UIF::CUIFDefaultPresentationModel,
                                              public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        // Made on the first call with one reference that is never given back.
        static CBackgroundImagePresentationModel* getInstance();
        static bool exists();
        // Lets the instance go (for tests).
        static void destroyInstance();

        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        void customizeWidget(UIF::CUIFWidget* widget) override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;

    private:
        CBackgroundImagePresentationModel();
        ~CBackgroundImagePresentationModel() override;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_wallpaper;
    };
};

}  // namespace UICUtil
