/*
 * Decodes a GIF held in memory step by step and composes its images into one frame. load reads the
 * stream and decodes the first image; startAnimation or toggleAnimation then creates the timer,
 * whose ticks reach onTimer. Each ReadImage call there runs dataCallback, which feeds bytes from
 * m_position and passes finished images to nextImage. That pastes the image and sets the next
 * delay. A restart goes through decodeFirstFrame again, reusing the bytes in m_data with a fresh
 * converter.
 */
#include "ui/UIF/CUIFAnimatedGifProvider.h"

#include <algorithm>
#include <memory>

#include "platform/peg/PegGifConvert.h"
#include "platform/peg/PegScreen.h"
#include "ui/UIF/CUIFBitmapDrawer.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"
#include "ui/UIF/IUIFBitmapCB.h"
#include "ui/UIF/TraceChannel.h"

namespace UIF {

namespace {

constexpr std::int32_t kFeedBlock = 32000;
constexpr int kSymbolThreshold = 130;
constexpr int kSymbolInset = 5;

// A start-up object of the framework.
std::vector<CUIFAnimatedGifProvider*>& providers()
{
    // The list is never deleted, so a provider destroyed during static destruction can still take
    // itself out of it.
    static auto* list = new std::vector<CUIFAnimatedGifProvider*>;
    return *list;
}

// The pause or play symbol, made on first use and kept; null while the factory has no such
// picture (the symbol is left out rather than shown as a placeholder).
IUIFBitmapProvider* symbol(bool running)
{
    struct Symbol {
        const char* name;
        CUIFLoadableBitmapProvider* provider = nullptr;
        std::uint32_t checkedAt = 0;
        bool exists = false;
    };
    static Symbol symbols[2] = {{"pause_movie"}, {"play_movie"}};
    // A running animation gets the pause symbol and a stopped one the play symbol.
    Symbol& s = symbols[running ? 0 : 1];
    IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance();
    if (!factory) return nullptr;
    // The factory is asked again only when its generation differs from the one last checked, not
    // on every draw.
    if (s.checkedAt != IUIFBitmapStreamFactory::getGeneration()) {
        s.checkedAt = IUIFBitmapStreamFactory::getGeneration();
        s.exists = factory->exists(s.name);
    }
    if (!s.exists) return nullptr;
    if (!s.provider) {
        s.provider = CUIFLoadableBitmapProvider::getOrCreate(s.name);
        s.provider->addRef();
        s.provider->setTransparentColor(255, 255, 255);
    }
    return s.provider;
}

}  // namespace

void CUIFAnimatedGifProvider::CTimer::start(std::int32_t milliseconds)
{
    // Rounds up to whole ticks: 100 ms gives 149 / 50 = 2, 101 ms gives 3, and 0 or a negative
    // delay gives the minimum of 1.
    m_ticks = std::max((std::max(milliseconds, 0) + 49) / 50, 1);
    SetTimer(kTimerId, m_ticks, 0);
}

int CUIFAnimatedGifProvider::CTimer::Message(const PegMessage& mesg)
{
    if (mesg.wType == PM_TIMER && mesg.iData() == kTimerId && m_provider) {
        // onTimer can reach destroyTimer, which clears m_provider through forget, so the member
        // must be read again afterwards.
        CUIFAnimatedGifProvider* provider = m_provider;
        provider->m_inTimer = true;
        provider->onTimer();
        // The provider may have let this timer go (it is then deleted after this message).
        if (m_provider) provider->m_inTimer = false;
    }
    return PegThing::Message(mesg);
}

CUIFAnimatedGifProvider::CUIFAnimatedGifProvider(IUIFBitmapProvider* owner) : m_owner(owner ? owner : this)
{
    providers().push_back(this);
}

CUIFAnimatedGifProvider::~CUIFAnimatedGifProvider()
{
    // Once out of the list, this provider can no longer be found by dataCallback.
    std::erase(providers(), this);
    reset();
}

void CUIFAnimatedGifProvider::reset()
{
    IUIFBitmapCB::forgetProvider(m_owner);
    delete m_converter;
    m_converter = nullptr;
    destroyTimer();
    PegBitmapPool::DestroyBitmap(m_frame);
    m_frame = nullptr;
    m_imageIndex = -1;
    m_position = 0;
    m_ended = false;
    m_data.clear();
    m_data.shrink_to_fit();
}

bool CUIFAnimatedGifProvider::load(CUIFStreamedBitmapProvider::IStreamReader* reader)
{
    reset();
    if (!reader) return false;
    // From here the reader is deleted on every return, including a refused size.
    std::unique_ptr<CUIFStreamedBitmapProvider::IStreamReader> owned(reader);
    const std::int32_t size = reader->getSize();
    if (size <= 0 || std::size_t(size) > PegImageConvert::kMaxInput) return false;
    m_data.resize(std::size_t(size));
    std::int32_t read = 0;
    while (read < size) {
        // The clamp keeps a negative or too large count from moving the position outside the
        // buffer. A count of 0 ends the loop, and what was read so far is still decoded.
        const std::int32_t n = std::clamp(reader->read(m_data.data() + read, size - read), 0, size - read);
        if (n == 0) break;
        read += n;
    }
    m_data.resize(std::size_t(read));
    // The bytes are all in memory now, so the reader can go before decoding starts.
    owned.reset();
    if (decodeFirstFrame()) return true;
    reset();
    return false;
}

bool CUIFAnimatedGifProvider::decodeFirstFrame()
{
    PegBitmapPool::DestroyBitmap(m_frame);
    m_frame = nullptr;
    m_position = 0;
    m_imageIndex = -1;
    m_ended = false;
    delete m_converter;
    // The converter must be in m_converter before ReadImage runs, because dataCallback finds the
    // provider by comparing that pointer.
    m_converter = new PegGifConvert;
    m_converter->SetMode(nullptr, 1600);
    m_converter->SetDataCallback(dataCallback);
    if (m_converter->ReadImage(1) != 1) return false;
    // The first image in 32 bits; later images are composed onto it with their own tables.
    m_converter->ConvertImages();
    m_frame = m_converter->ReleaseBitmap(0);
    if (!m_frame) return false;
    // load destroys the timer through reset, so one exists here only when onTimer starts the
    // animation over. The watchers are then told about the new first frame.
    if (m_timer) {
        m_timer->start(delayOf(0));
        IUIFBitmapCB::notifyChanged(m_owner);
    }
    return true;
}

std::int32_t CUIFAnimatedGifProvider::dataCallback(PegImageConvert* converter, std::uint32_t notification)
{
    const auto& list = providers();
    const auto it = std::find_if(list.begin(), list.end(), [&](const CUIFAnimatedGifProvider* p) {
        return p->m_converter == converter;
    });
    if (it == list.end()) return 0;
    CUIFAnimatedGifProvider* self = *it;
    if (notification & PIC_NEED_DATA) {
        // A stream of 70000 bytes is offered in blocks of 32000, 32000 and 6000 if each is taken
        // whole. The position advances by what the converter took, not by what was offered.
        const std::int32_t remaining = std::int32_t(self->m_data.size()) - self->m_position;
        if (remaining <= 0) return 0;
        const std::int32_t taken = converter->SendData(self->m_data.data() + self->m_position, std::min(remaining, kFeedBlock));
        if (taken <= 0) return 0;
        self->m_position += taken;
        return 1;
    }
    // Tested before PIC_IMAGE_DONE, so a notification carrying both flags advances the index once.
    if (notification & PIC_DONE) {
        self->nextImage(true);
        return 0;
    }
    if (notification & PIC_IMAGE_DONE) {
        self->nextImage(false);
        return 1;
    }
    if (notification & PIC_ERROR) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "The animation cannot be decoded: ",
                  converter->GetErrorString());
        return 0;
    }
    return 1;
}

void CUIFAnimatedGifProvider::nextImage(bool end)
{
    ++m_imageIndex;
    // While the first image is being read m_frame is still null, so nothing is pasted and only the
    // index moves from -1 to 0.
    if (m_imageIndex < m_converter->ImageCount() && m_frame) {
        if (const PegBitmap* image = m_converter->GetBitmapPointer(m_imageIndex)) {
            const PegGifInfo* info = m_converter->GetGifInfo(m_imageIndex);
            CUIFBitmapDrawer::pasteBitmap(m_frame, info ? info->xOffset : 0, info ? info->yOffset : 0, image);
        }
        // The pixels are now in the frame, so the converter's copy is no longer needed.
        m_converter->DestroyImage(m_imageIndex);
        if (m_timer) m_timer->start(delayOf(m_imageIndex));
    }
    if (end) {
        m_ended = true;
        if (m_timer) m_timer->start(1);
    }
}

void CUIFAnimatedGifProvider::onTimer()
{
    if (!m_converter) return;
    if (!IUIFBitmapCB::notifyChanged(m_owner)) {
        destroyTimer();
        return;
    }
    if (m_ended) {
        // ReadImage can set m_ended through dataCallback while it runs. Testing the flag after the
        // call keeps the end from being counted twice.
        decodeFirstFrame();
    } else if (m_converter->ReadImage(1) != 1 && !m_ended) {
        // A stream that breaks off after its first images starts over like one that ended.
        nextImage(true);
    }
}

std::int32_t CUIFAnimatedGifProvider::delayOf(std::int32_t index) const
{
    const PegGifInfo* info = m_converter ? m_converter->GetGifInfo(index) : nullptr;
    // GIF delays are in hundredths of a second: 7 becomes 70 ms, which the timer rounds up to 2
    // ticks.
    return info ? std::int32_t(info->delay) * 10 : 0;
}

bool CUIFAnimatedGifProvider::isAnimated()
{
    return m_converter && m_converter->Gif89Features() && delayOf(0) > 0;
}

void CUIFAnimatedGifProvider::makeTimer(std::int32_t milliseconds)
{
    m_timer = new CTimer(this);
    m_timer->start(milliseconds);
}

void CUIFAnimatedGifProvider::destroyTimer()
{
    if (!m_timer) return;
    CTimer* timer = m_timer;
    // Cleared first, so the provider counts as stopped before the timer is taken apart.
    m_timer = nullptr;
    timer->forget();
    timer->KillTimer(0);
    if (m_inTimer) {
        // Deleted by the kit once its message is done.
        timer->Destroy(timer);
        m_inTimer = false;
    } else {
        delete timer;
    }
}

void CUIFAnimatedGifProvider::startAnimation(IUIFBitmapCB*)
{
    if (m_timer || !isAnimated()) return;
    // Resumes with the delay of the image reached last, so a stopped animation goes on from its
    // current frame.
    makeTimer(delayOf(std::max(m_imageIndex, 0)));
}

void CUIFAnimatedGifProvider::toggleAnimation(IUIFBitmapCB*)
{
    if (!IUIFBitmapCB::wantsPlayPauseFor(m_owner)) return;
    if (m_timer) {
        destroyTimer();
        // Stopping brings no further tick, so the watchers are told here to redraw with the play
        // symbol. When playing starts, the first tick does that.
        IUIFBitmapCB::notifyChanged(m_owner);
    } else if (isAnimated()) {
        makeTimer(1);
    }
}

void CUIFAnimatedGifProvider::draw(PegThing* thing, const CUIFAlignment& placement, std::int32_t, const PegRect& area,
                                   PegRect* remaining)
{
    if (!m_frame) {
        drawEmpty(thing);
        return;
    }
    // Worked out before drawBitmap, which receives remaining and may change the area if both are
    // the same rectangle.
    const PegRect placed = placement.place(area, m_frame->wWidth, m_frame->wHeight, nullptr);
    drawBitmap(thing, m_frame, placement, 0, area, remaining);
    if (!isAnimated() || !IUIFBitmapCB::wantsPlayPauseFor(m_owner)) return;
    if (m_frame->wWidth <= kSymbolThreshold && m_frame->wHeight <= kSymbolThreshold) return;
    IUIFBitmapProvider* decoration = symbol(m_timer != nullptr);
    const PegBitmap* picture = decoration ? decoration->getBitmap() : nullptr;
    if (!picture || !thing) return;
    thing->Bitmap(PegPoint{static_cast<std::int16_t>(placed.wRight - picture->wWidth - kSymbolInset),
                           static_cast<std::int16_t>(placed.wBottom - picture->wHeight - kSymbolInset)},
                  picture);
}

bool CUIFAnimatedGifProvider::isLargeScreen()
{
    return PegThing::Screen() && PegThing::Screen()->GetXRes() > 500;
}

}  // namespace UIF
