// The one source of the display's pictures and pages. Pictures are looked up in the current
// skin's archive, "ui_graphics.zip", the current language's archive and the English archive
// (members N.png, N.bmp, N.gif in that order), then as loose files "PC_CARD\AppData\N.png" and
// ".gif"; a picture found nowhere gets a built-in 40 x 30 "missing image" placeholder. Pages come
// from the language archive, the English archive, "servicescriptsstandard.zip" and the loose
// folder, else a "not found" page. The language follows parameter 138 and the skin parameter 335.
//
// Names from outside (pages, parameters) never leave the data root: a language or picture name
// holding a path separator, ':' or ".." opens nothing. Registered as the framework's bitmap
// stream factory while it lives (a second one is a failed check). Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace FSAI {
class IReader;
}
namespace SERI {
class IFileContainer;
}
namespace UIF {
class CUIFValueModel;
class IUIFTextProvider;
class CUIFStreamedBitmapProvider;
}  // namespace UIF

namespace UICUtil {

// The name of the wallpaper archive.
extern const char* const kWallpaperArchive;
// The parameters the factory follows.
constexpr std::int32_t kLanguageParameter = 138;
constexpr std::int32_t kSkinParameter = 335;

// A new provider of the archive member ("archive|member", a PNG), transparent for white; null
// when the member is missing.
UIF::IUIFBitmapProvider* loadMemberPicture(const std::string& path);

class CUIBitmapStreamFactory : public UIF::IUIFBitmapStreamFactory,
                               public UICI::IUIBehavior,
                               public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                               public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    class CModelLanguages;
    class CModelParamToBitmap;

    // A stream over an open reader, its size measured once; tagged "png", "gif" or "bmp".
    class CStreamReader : public UIF::CUIFStreamedBitmapProvider::IStreamReader {
    public:
        CStreamReader(MMU::CRcPtr<FSAI::IReader> reader, const std::string& type);
        std::int32_t getSize() override { return static_cast<std::int32_t>(m_size); }
        const char* getType() override { return m_type.c_str(); }
        std::int32_t read(std::uint8_t* buffer, std::int32_t length) override;

    private:
        MMU::CRcPtr<FSAI::IReader> m_reader;
        std::uint32_t m_size = 0;
        std::string m_type;
    };

    // A failed check when a factory is registered already; registers itself.
    CUIBitmapStreamFactory();
    ~CUIBitmapStreamFactory() override;

    UIF::CUIFValueModel* createModelLanguages() override;
    UIF::CUIFValueModel* createModelThemes() override;
    UIF::CUIFValueModel* createModelTextures() override;
    UIF::CUIFPresentationModel* getModelBackgroundImage() override;
    UIF::IUIFTextProvider* openPageStream(const char* name) override;
    UIF::CUIFValueModel* getParameterCB(const char* name) override;
    const std::uint8_t* bitmapNotFound(const char* name, std::int32_t& length) override;
    UIF::CUIFStreamedBitmapProvider::IStreamReader* openBitmapStream(const char* name) override;
    bool exists(const char* name) override;
    void runScript(const char* name) override;
    void setLanguage(const char* name) override;

    // Subscribes to 138 and 335; deinitialize drops 138 only.
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    bool startOnThread(OXF::OMThread* thread) override;
    void start() override;

    void receive(const PARI::CMsgPARParameterChanged& message) override;

    const std::string& getLanguage() const { return m_language; }
    // The placeholder: "png" and a 40 x 30 PNG.
    static const std::uint8_t* missingImage(std::int32_t& length);
    // The skin number parameter 335 selects the archive by: V / 100 from 100 on, else V; <= 0 is 1.
    static std::int32_t skinArchiveNumber(std::int32_t value);
    // Marks the next delivery of 335 as the first since start (for tests).
    static void resetFirstSkinDelivery();
    // A text value as it is; any other value in its text form without the trailing space.
    static std::string valueText(const PARI::CVariant* value);
    // Whether the name is safe to put into a file name (no separators, ':' or "..").
    static bool isSafeName(const std::string& name);

private:
    using Archive = MMU::CRcPtr<SERI::IFileContainer>;
    // Opens the archive into the handle when it is empty; whether it is open.
    static bool open(Archive& handle, const std::string& name);
    // N.png, N.bmp, N.gif in the archive.
    static CStreamReader* lookUp(const Archive& archive, const std::string& name);
    // The first of B.png, B.gif, B.bmp that the archive has, or empty.
    static std::string imageMember(const Archive& archive, const std::string& base);
    std::string languageArchiveName(bool forBitmaps) const;
    void applySkin(std::int32_t value);

    std::string m_language = "English";
    Archive m_graphics;
    Archive m_english;
    Archive m_languageArchive;
    Archive m_skin;
};

// A picture named by a prefix and the text of a parameter or of another model (prefix +
// "2" names the picture of value 2); its help topic is the help prefix and the same text.
class CUIBitmapStreamFactory::CModelParamToBitmap : public UIF::CUIFPresentationModel,
                                                     public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                                     public UIF::CUIFModelCB {
public:
    // helpPrefix null: the prefix.
    CModelParamToBitmap(std::int32_t parameterId, const char* prefix, const char* helpPrefix = nullptr);
    CModelParamToBitmap(UIF::CUIFPresentationModel* model, const char* prefix, const char* helpPrefix = nullptr);
    ~CModelParamToBitmap() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    const char* getHelpTopic() override;
    bool isActive() override;
    bool isSelected() override;
    bool isVisible() override;
    void onModelChanged() override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    void drop();

    std::int32_t m_parameterId = -1;
    MMU::CRcPtr<UIF::CUIFPresentationModel> m_model;
    std::string m_prefix;
    std::string m_helpPrefix;
    std::string m_helpTopic;
    MMU::CRcPtr<UIF::IUIFBitmapProvider> m_bitmap;
    MMU::CRcPtr<UIF::IUIFTextProvider> m_text;
};

}  // namespace UICUtil
