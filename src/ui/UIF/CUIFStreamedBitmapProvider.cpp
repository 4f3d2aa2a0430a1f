/*
 * Decodes a picture from tagged bytes in memory or from a reader, and answers bitmap requests with
 * the result. Bytes given to setRawData are decoded at the first getBitmap, while loadFromReader
 * decodes at once; a GIF from a reader goes to a delegate, which then answers in place of
 * m_bitmap. The converters fetch their input through plain callbacks that find it in one static
 * state, so two decodings must never overlap. Each load first unloads the former picture, but the
 * raw data pointer survives that, so a later getBitmap can decode again.
 */
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegBmpConvert.h"
#include "platform/peg/PegGifConvert.h"
#include "platform/peg/PegPngConvert.h"
#include "ui/UIF/CUIFAnimatedGifProvider.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/IUIFBitmapCB.h"
#include "ui/UIF/TraceChannel.h"

namespace UIF {

namespace {

constexpr std::int32_t kStreamFeedBlock = 32000;
constexpr std::int32_t kReadBuffer = 4096;
constexpr std::int32_t kRawHeader = 13;

// The one decoding that runs: its source in memory or its reader.
struct DecodeState {
    // The first three fields serve memoryCallback, the others readerCallback.
    const std::uint8_t* data = nullptr;
    std::int32_t length = 0;
    std::int32_t position = 0;
    CUIFStreamedBitmapProvider::IStreamReader* reader = nullptr;
    std::vector<std::uint8_t> buffer;
    std::int32_t bufferFill = 0;
    std::int32_t bufferPosition = 0;
};

DecodeState& state()
{
    static DecodeState s;
    return s;
}

// Notifications other than a request for data.
std::int32_t answerNotification(PegImageConvert* converter, std::uint32_t notification)
{
    // Zero answers the end and an error alike; other notifications get 1.
    if (notification & PIC_DONE) return 0;
    if (notification & PIC_ERROR) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "The picture cannot be decoded: ",
                  converter->GetErrorString());
        return 0;
    }
    return 1;
}

std::int32_t memoryCallback(PegImageConvert* converter, std::uint32_t notification)
{
    if (!(notification & PIC_NEED_DATA)) return answerNotification(converter, notification);
    DecodeState& s = state();
    if (s.position >= s.length) return 0;
    // The converter may take less than it is offered; the position moves by what it took, and the
    // rest is offered next time. If it takes everything, 70000 bytes go in portions of 32000,
    // 32000 and 6000.
    const std::int32_t taken = converter->SendData(s.data + s.position, std::min(s.length - s.position, kStreamFeedBlock));
    if (taken <= 0) return 0;
    s.position += taken;
    return 1;
}

std::int32_t readerCallback(PegImageConvert* converter, std::uint32_t notification)
{
    DecodeState& s = state();
    QEL_ASSERT(s.reader != nullptr);
    // The state is new for each decoding, so this runs at the first notification and leaves the
    // buffer marked as used up.
    if (s.buffer.empty()) {
        s.buffer.resize(kReadBuffer);
        s.bufferFill = s.bufferPosition = 0;
    }
    if (!(notification & PIC_NEED_DATA)) return answerNotification(converter, notification);
    // Refilled when the last refill is used up (a short read as well as a full one).
    if (s.bufferPosition >= s.bufferFill) {
        // The clamp keeps a negative or excessive count from the reader out of the buffer
        // arithmetic; zero means the end of the data.
        s.bufferFill = std::clamp(s.reader->read(s.buffer.data(), kReadBuffer), 0, kReadBuffer);
        s.bufferPosition = 0;
        if (s.bufferFill == 0) return 0;
    }
    const std::int32_t taken = converter->SendData(s.buffer.data() + s.bufferPosition, s.bufferFill - s.bufferPosition);
    if (taken <= 0) return 0;
    s.bufferPosition += taken;
    return 1;
}

// Low byte first, as toRawStream writes it.
std::uint32_t read16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

// The raw format after its tag; null when the stream is shorter than its header promises or
// declares more pixels than the kit allows.
PegBitmap* decodeRaw(const std::uint8_t* data, std::int32_t length)
{
    if (length < kRawHeader) return nullptr;
    // Byte 3 holds the flags, byte 4 the depth, then come width and height. Bytes 9 to 12 are not
    // read: the transparent colour follows from the depth below.
    const std::uint8_t depth = data[4];
    const std::uint32_t width = read16(data + 5);
    const std::uint32_t height = read16(data + 7);
    // Any depth not named here is read as one byte per pixel.
    const std::int32_t bytes = depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 1;
    if (width == 0 || height == 0 || width > std::uint32_t(PegImageConvert::kMaxSide) ||
        height > std::uint32_t(PegImageConvert::kMaxSide) || std::int64_t(width) * height > PegImageConvert::kMaxPixels)
        return nullptr;
    const std::int64_t count = std::int64_t(width) * height;
    // The 64-bit count keeps the product from overflowing. Surplus bytes after the pixels are
    // ignored.
    if (length - kRawHeader < count * bytes) return nullptr;
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 32);
    if (!bitmap) return nullptr;
    const std::uint8_t* in = data + kRawHeader;
    COLORVAL* out = bitmap->Pixels32();
    COLORVAL transparent = WHITE;
    if (depth == 32) {
        std::memcpy(out, in, std::size_t(count) * 4);
    } else {
        for (std::int64_t i = 0; i < count; ++i, in += bytes) {
            if (bytes == 1) {
                // Shifts the 3-3-2 fields to the top of their bytes without filling the low bits,
                // so 0xFF becomes 224, 224, 192.
                out[i] = PegRGB(in[0] & 0xE0, (in[0] * 8) & 0xE0, (in[0] * 64) & 0xC0);
            } else if (bytes == 2) {
                const std::uint32_t v = read16(in);
                // Widens 5-6-5 in the same way: 0xFFFF becomes 248, 252, 248.
                out[i] = PegRGB((v >> 11) * 8, ((v >> 5) & 0x3F) * 4, (v & 0x1F) * 8);
            } else {
                out[i] = PegRGB(in[0], in[1], in[2]);
            }
        }
        // White of the smaller depths does not expand to full white, so the transparent colour
        // must be the value that the loop produces for it.
        if (bytes == 1) transparent = PegRGB(224, 224, 192);
        if (bytes == 2) transparent = PegRGB(248, 252, 248);
    }
    // The pixels are 32-bit whatever the header's flags say.
    bitmap->uFlags = static_cast<std::uint8_t>((data[3] & ~(BMF_PALETTE | BMF_NATIVE)) | BMF_HAS_TRANS);
    bitmap->dTransColor = transparent;
    bitmap->uBitsPix = 32;
    return bitmap;
}

}  // namespace

CUIFStreamedBitmapProvider::IStreamReader::~IStreamReader() = default;

CUIFStreamedBitmapProvider::CUIFStreamedBitmapProvider() = default;

CUIFStreamedBitmapProvider::~CUIFStreamedBitmapProvider()
{
    CUIFStreamedBitmapProvider::unload();
}

bool CUIFStreamedBitmapProvider::isAnimated()
{
    return m_delegate ? m_delegate->isAnimated() : IUIFBitmapProvider::isAnimated();
}

void CUIFStreamedBitmapProvider::draw(PegThing* thing, const CUIFAlignment& placement, std::int32_t drawMode,
                                      const PegRect& area, PegRect* remaining)
{
    // While the delegate has no bitmap, the base class does the drawing.
    if (m_delegate && m_delegate->getBitmap()) {
        m_delegate->draw(thing, placement, drawMode, area, remaining);
        return;
    }
    IUIFBitmapProvider::draw(thing, placement, drawMode, area, remaining);
}

PegBitmap* CUIFStreamedBitmapProvider::getBitmap()
{
    if (m_delegate) return m_delegate->getBitmap();
    // Decoding waits for the first request. After a failure m_bitmap stays null, so each further
    // call tries again.
    if (!m_bitmap && m_data) initFromStream(m_data, m_length);
    return m_bitmap;
}

void CUIFStreamedBitmapProvider::startAnimation(IUIFBitmapCB* watcher)
{
    if (m_delegate) m_delegate->startAnimation(watcher);
}

void CUIFStreamedBitmapProvider::toggleAnimation(IUIFBitmapCB* watcher)
{
    if (m_delegate) m_delegate->toggleAnimation(watcher);
}

bool CUIFStreamedBitmapProvider::onPointer(IUIFBitmapCB* watcher, bool pressed, std::int32_t dx)
{
    return m_delegate ? m_delegate->onPointer(watcher, pressed, dx) : false;
}

void CUIFStreamedBitmapProvider::unload()
{
    IUIFBitmapCB::forgetProvider(this);
    freeBitmap();
    if (m_delegate) {
        IUIFBitmapProvider* delegate = m_delegate;
        // The member is cleared before the release, so that code reached from there cannot use the
        // delegate through it.
        m_delegate = nullptr;
        delegate->release();
    }
}

void CUIFStreamedBitmapProvider::setRawData(const std::uint8_t* data, std::int32_t length)
{
    unload();
    // Only the pointer is kept, so the bytes must stay valid as long as getBitmap may decode them.
    m_data = data;
    m_length = data ? std::max(length, 0) : 0;
}

void CUIFStreamedBitmapProvider::setTransparentIndex(std::uint32_t index)
{
    m_transparent = true;
    // The index values 255 and 224 stand for white and red; any other is stored as the colour
    // value itself. The setting takes effect at the next conversion, not on a bitmap already
    // decoded.
    m_transparentColor = index == 255 ? WHITE : index == 224 ? RED : index;
}

void CUIFStreamedBitmapProvider::setTransparentColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    m_transparent = true;
    CUIFColor color;
    color.setRGB(red, green, blue);
    m_transparentColor = color.getValue() & PegRGBMask;
}

bool CUIFStreamedBitmapProvider::freeBitmap()
{
    if (!m_bitmap) return false;
    PegBitmapPool::DestroyBitmap(m_bitmap);
    m_bitmap = nullptr;
    return true;
}

// Unlike getBitmap, this never starts a decoding of the raw data.
PegBitmap* CUIFStreamedBitmapProvider::currentBitmap()
{
    return m_delegate ? m_delegate->getBitmap() : m_bitmap;
}

bool CUIFStreamedBitmapProvider::convert(PegImageConvert* converter, std::int32_t count)
{
    converter->SetMode(nullptr, 1600);
    const bool read = converter->ReadImage(count) == 1;
    if (read) {
        converter->ConvertImages();
        // The bitmap now belongs to the provider, and freeBitmap returns it to the pool. Both
        // callers have unloaded before, so no earlier bitmap is lost here.
        m_bitmap = converter->ReleaseBitmap(0);
        applyTransparency();
    }
    return read;
}

// Runs only for converted pictures; a "peg" stream keeps the transparency that decodeRaw gave it.
void CUIFStreamedBitmapProvider::applyTransparency()
{
    if (!m_bitmap) return;
    if (m_transparent) {
        m_bitmap->uFlags |= BMF_HAS_TRANS;
        m_bitmap->dTransColor = m_transparentColor;
    } else {
        // Without a chosen colour the picture is opaque, whatever the converter had set.
        m_bitmap->uFlags &= static_cast<std::uint8_t>(~BMF_HAS_TRANS);
    }
}

bool CUIFStreamedBitmapProvider::initFromStream(const std::uint8_t* data, std::int32_t length)
{
    unload();
    // Three bytes of tag and at least one of content.
    if (!data || length < 4) return false;
    std::unique_ptr<PegImageConvert> converter;
    if (std::memcmp(data, "png", 3) == 0) {
        converter = std::make_unique<PegPngConvert>();
    } else if (std::memcmp(data, "gif", 3) == 0) {
        converter = std::make_unique<PegGifConvert>();
    } else if (std::memcmp(data, "bmp", 3) == 0) {
        converter = std::make_unique<PegBmpConvert>();
    } else if (std::memcmp(data, "peg", 3) == 0) {
        // Gets the whole stream, because its offsets count the tag; the converters get the data
        // after it.
        m_bitmap = decodeRaw(data, length);
        return m_bitmap != nullptr;
    } else {
        return false;
    }
    DecodeState& s = state();
    s.reader = nullptr;
    s.data = data + 3;
    s.length = length - 3;
    s.position = 0;
    converter->SetDataCallback(memoryCallback);
    const bool read = convert(converter.get(), 100);
    // Leaves no pointer to the caller's bytes in the static state.
    s = DecodeState();
    if (!m_bitmap)
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Processing,
                  "UIF::CUIFStreamedBitmapProvider::initFromStream(...)    invalid bitmap!!!");
    // A read can succeed and still yield no bitmap, so both are checked.
    return read && m_bitmap;
}

bool CUIFStreamedBitmapProvider::loadFromReader(IStreamReader* reader)
{
    unload();
    if (!reader) return false;
    // The provider takes the reader over: it is deleted on every way out, except that a GIF's load
    // receives it.
    std::unique_ptr<IStreamReader> owned(reader);
    const char* type = reader->getType();
    const std::string kind = type ? type : "";
    if (kind == "gif") {
        auto* gif = new CUIFAnimatedGifProvider(this);
        // This reference belongs to m_delegate; unload gives it back, or the failure path below
        // does.
        gif->addRef();
        m_delegate = gif;
        if (gif->load(owned.release())) return true;
        // Nothing of a GIF that cannot be read stays.
        m_delegate = nullptr;
        gif->release();
        return false;
    }
    std::unique_ptr<PegImageConvert> converter;
    if (kind == "png") converter = std::make_unique<PegPngConvert>();
    else if (kind == "bmp") converter = std::make_unique<PegBmpConvert>();
    if (!converter) return false;
    DecodeState& s = state();
    s = DecodeState();
    s.reader = reader;
    converter->SetDataCallback(readerCallback);
    const bool read = convert(converter.get(), 1);
    // The converter goes while the state it read from is still set; the reader itself lives until
    // the function returns.
    converter.reset();
    s = DecodeState();
    return read && m_bitmap;
}

}  // namespace UIF
