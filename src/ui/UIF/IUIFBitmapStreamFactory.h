// The source of the UI's pictures and pages, implemented by the common UI's resource service
// over the resource archives and registered at start-up (registering replaces the one before;
// the factory is not counted and is deleted with delete). Names are picture or page names.
#pragma once

#include <cstdint>

#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UIF {

class CUIFPresentationModel;
class CUIFValueModel;
class IUIFTextProvider;

class IUIFBitmapStreamFactory {
public:
    virtual ~IUIFBitmapStreamFactory();

    // New value models listing the languages, skins and wallpaper textures; the caller holds them.
    virtual CUIFValueModel* createModelLanguages() = 0;
    virtual CUIFValueModel* createModelThemes() = 0;
    virtual CUIFValueModel* createModelTextures() = 0;
    // The presentation model of the background picture (lent).
    virtual CUIFPresentationModel* getModelBackgroundImage() { return nullptr; }
    // The text of an HTML page.
    virtual IUIFTextProvider* openPageStream(const char*) { return nullptr; }
    // The value model of the machine parameter of that name (lent).
    virtual CUIFValueModel* getParameterCB(const char*) { return nullptr; }
    // A tagged placeholder stream for a picture that cannot be opened, and its length.
    virtual const std::uint8_t* bitmapNotFound(const char* name, std::int32_t& length) = 0;
    // A new reader for the picture, the caller's; null when there is none.
    virtual CUIFStreamedBitmapProvider::IStreamReader* openBitmapStream(const char* name) = 0;
    virtual bool exists(const char* name) = 0;
    virtual void runScript(const char*) {}
    // Switches the language of pictures and pages (decoded pictures are dropped).
    virtual void setLanguage(const char* name) = 0;

    static void setInstance(IUIFBitmapStreamFactory* factory);
    static IUIFBitmapStreamFactory* getInstance();
    // Counts the registrations, so that what was learnt from one factory is asked again of the next.
    static std::uint32_t getGeneration();
};

}  // namespace UIF
