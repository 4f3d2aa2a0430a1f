// libFuzzer target: any bytes as a picture of the UI framework. The first byte chooses the road:
// a tagged stream in memory, a stream reader of type "png", "bmp" or "gif", or an animated GIF
// played for 40 ticks of the kit's timer (every image composed into the frame).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFAnimatedGifProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"
#include "ui/UIF/IUIFBitmapCB.h"

namespace {

class Reader : public UIF::CUIFStreamedBitmapProvider::IStreamReader {
public:
    Reader(const char* type, const std::uint8_t* data, std::size_t size) : m_type(type), m_data(data), m_size(size) {}
    std::int32_t getSize() override { return static_cast<std::int32_t>(m_size); }
    const char* getType() override { return m_type; }
    std::int32_t read(std::uint8_t* buffer, std::int32_t maximum) override
    {
        std::size_t n = m_size - m_position;
        if (n > std::size_t(maximum)) n = std::size_t(maximum);
        for (std::size_t i = 0; i < n; ++i) buffer[i] = m_data[m_position + i];
        m_position += n;
        return static_cast<std::int32_t>(n);
    }

private:
    const char* m_type;
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

struct Watcher : UIF::IUIFBitmapCB {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t road = data[0] % 5;
    ++data;
    --size;
    const auto length = static_cast<std::int32_t>(size);
    auto* provider = new UIF::CUIFStreamedBitmapProvider;
    provider->addRef();
    if (road == 0) {
        provider->initFromStream(data, length);
    } else if (road < 4) {
        static const char* const types[] = {"png", "bmp", "gif"};
        provider->loadFromReader(new Reader(types[road - 1], data, size));
        provider->getBitmap();
    } else {
        static PegMessageQueue queue;
        PegThing::SetMessageQueuePtr(&queue);
        if (provider->loadFromReader(new Reader("gif", data, size))) {
            Watcher watcher;
            watcher.watch(provider);
            for (int tick = 0; tick < 40; ++tick) {
                queue.TimerTick();
                PegMessage mesg;
                while (queue.Pop(mesg)) {
                    if (mesg.pTarget) mesg.pTarget->Message(mesg);
                }
                provider->getBitmap();
            }
        }
        provider->release();
        PegMessage mesg;
        while (queue.Pop(mesg)) {
        }
        PegThing::SetMessageQueuePtr(nullptr);
        return 0;
    }
    provider->release();
    return 0;
}
