// Plays an animated GIF for the streamed provider that read it (its owner, whose watchers it
// tells). The whole stream is read into memory once; the kit's GIF converter decodes one image
// per tick of a kit timer, and each image is composed into the frame at its offset. A tick
// first shows the frame composed at the previous tick, then prepares the next one; after the
// last image it waits one tick and starts over. The animation runs only while a widget watches
// the owner: a tick without watchers stops it. The first image's delay decides whether the
// picture is animated at all (a GIF89a with a delay above 0).
//
// The frame is a 32-bit picture: every image is composed with its own colour table and
// transparency (a frame holding palette indices would show images with a local table in the
// wrong colours). Large animations (over 130 pixels either way) show a pause or play symbol
// at their bottom-right corner while the watcher allows it.
//
// Every GIF provider is listed process-wide so that the converter's data callback finds it.
// Window thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

class PegGifConvert;

namespace UIF {

class CUIFAnimatedGifProvider : public IUIFBitmapProvider {
public:
    // The kit timer of an animation: id 60, in ticks of 50 ms.
    class CTimer : public PegThing {
    public:
        static constexpr std::uint16_t kTimerId = 60;
        explicit CTimer(CUIFAnimatedGifProvider* provider) : m_provider(provider) {}
        // (milliseconds + 49) / 50 ticks, at least 1, once.
        void start(std::int32_t milliseconds);
        int Message(const PegMessage& mesg) override;
        void forget() { m_provider = nullptr; }
        std::int32_t lastTicks() const { return m_ticks; }

    private:
        CUIFAnimatedGifProvider* m_provider;
        std::int32_t m_ticks = 0;
    };

    // Plays for the owner (itself when null).
    explicit CUIFAnimatedGifProvider(IUIFBitmapProvider* owner = nullptr);
    ~CUIFAnimatedGifProvider() override;

    // Reads the reader's contents (deleting it) and decodes the first image; whether it could.
    bool load(CUIFStreamedBitmapProvider::IStreamReader* reader);
    // Frees everything.
    void reset();

    bool isAnimated() override;
    PegBitmap* getBitmap() override { return m_frame; }
    void draw(PegThing* thing, const CUIFAlignment& placement, std::int32_t drawMode, const PegRect& area,
              PegRect* remaining) override;
    // The watch of a watcher: starts the timer unless it runs.
    void startAnimation(IUIFBitmapCB* watcher) override;
    // Pauses a running animation, plays a paused one (when the owner's watcher allows it).
    void toggleAnimation(IUIFBitmapCB* watcher) override;

    bool isRunning() const { return m_timer != nullptr; }
    const CTimer* getTimer() const { return m_timer; }
    std::int32_t getImageIndex() const { return m_imageIndex; }

    // The screen is wider than 500 pixels.
    static bool isLargeScreen();

private:
    static std::int32_t dataCallback(PegImageConvert* converter, std::uint32_t notification);
    bool decodeFirstFrame();
    void nextImage(bool end);
    void onTimer();
    void makeTimer(std::int32_t milliseconds);
    void destroyTimer();
    // The delay of the image at the index in milliseconds.
    std::int32_t delayOf(std::int32_t index) const;

    PegBitmap* m_frame = nullptr;
    PegGifConvert* m_converter = nullptr;
    std::int32_t m_position = 0;
    std::vector<std::uint8_t> m_data;
    CTimer* m_timer = nullptr;
    std::int32_t m_imageIndex = -1;
    IUIFBitmapProvider* m_owner;
    bool m_ended = false;
    // Set while the timer's own message is handled: it cannot be deleted then.
    bool m_inTimer = false;
};

}  // namespace UIF
