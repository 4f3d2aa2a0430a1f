// Helpers of the picture tests: tagged streams, a stream reader over bytes (optionally in short
// reads), a bitmap stream factory over named pictures that counts what it opens, a watcher
// that records changes, and a kit fixture with the framework's trace lines collected.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/TCSI/ITraceController.h"
#include "platform/peg/PegPngConvert.h"
#include "platform/peg/PegTesting.h"
#include "support/ImageStreams.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"
#include "ui/UIF/IUIFBitmapCB.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"
#include "ui/UIF/TraceChannel.h"

namespace uif_testing {

using image_streams::Bytes;

// The stream with its three-letter tag in front.
inline Bytes tagged(const char* tag, const Bytes& body)
{
    // Sized first: growing from three bytes trips false bounds warnings of g++ 12.
    Bytes out(body.size() + 3);
    std::copy_n(tag, 3, out.begin());
    std::copy(body.begin(), body.end(), out.begin() + 3);
    return out;
}

// A PNG of one colour.
inline Bytes plainPng(int width, int height, COLORVAL colour)
{
    std::vector<COLORVAL> pixels(std::size_t(width) * height, colour);
    Bytes png;
    EXPECT_TRUE(PegEncodePng(pixels.data(), width, height, width, png));
    return png;
}

class Reader : public UIF::CUIFStreamedBitmapProvider::IStreamReader {
public:
    Reader(std::string type, Bytes bytes, std::int32_t chunk = 1 << 30, bool* deleted = nullptr)
        : m_type(std::move(type)), m_bytes(std::move(bytes)), m_chunk(chunk), m_deleted(deleted)
    {
    }
    ~Reader() override
    {
        if (m_deleted) *m_deleted = true;
    }
    std::int32_t getSize() override { return std::int32_t(m_bytes.size()); }
    const char* getType() override { return m_type.c_str(); }
    std::int32_t read(std::uint8_t* buffer, std::int32_t maximum) override
    {
        const std::int32_t n = std::min({maximum, m_chunk, std::int32_t(m_bytes.size() - m_position)});
        std::copy_n(m_bytes.begin() + m_position, n, buffer);
        m_position += std::size_t(n);
        return n;
    }

private:
    std::string m_type;
    Bytes m_bytes;
    std::int32_t m_chunk;
    std::size_t m_position = 0;
    bool* m_deleted;
};

// Pictures by name (type and untagged bytes); a missing name gets the placeholder, a green
// 40 x 30 PNG.
class FakeFactory : public UIF::IUIFBitmapStreamFactory {
public:
    FakeFactory() : placeholder(tagged("png", plainPng(40, 30, PegRGB(0, 255, 0)))) {}
    UIF::CUIFValueModel* createModelLanguages() override { return nullptr; }
    UIF::CUIFValueModel* createModelThemes() override { return nullptr; }
    UIF::CUIFValueModel* createModelTextures() override { return nullptr; }
    const std::uint8_t* bitmapNotFound(const char* name, std::int32_t& length) override
    {
        notFound.push_back(name);
        length = std::int32_t(placeholder.size());
        return placeholder.data();
    }
    UIF::CUIFStreamedBitmapProvider::IStreamReader* openBitmapStream(const char* name) override
    {
        ++opened[name];
        const auto it = pictures.find(name);
        return it == pictures.end() ? nullptr : new Reader(it->second.first, it->second.second);
    }
    bool exists(const char* name) override { return pictures.count(name) != 0; }
    void setLanguage(const char*) override {}

    std::map<std::string, std::pair<std::string, Bytes>> pictures;
    std::map<std::string, int> opened;
    std::vector<std::string> notFound;
    Bytes placeholder;
};

// Records the changes it is told about.
class Watcher : public UIF::IUIFBitmapCB {
public:
    explicit Watcher(bool playPause = true) : m_playPause(playPause) {}
    void onBitmapChanged(UIF::IUIFBitmapProvider*) override { ++changes; }
    bool wantsPlayPause(UIF::IUIFBitmapProvider*) override { return m_playPause; }
    int changes = 0;

private:
    bool m_playPause;
};

// The kit on its own with the fake factory registered and the framework's lines (Info and
// above) collected.
class PictureTest : public peg_testing::KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        osService.emplace();
        TCSI::setTraceController(&traces);
        UIF::traceChannel().setLevel(TCSI::Level::Info);
        UIF::IUIFBitmapStreamFactory::setInstance(&factory);
    }
    void TearDown() override
    {
        // The named pictures loaded from the test's factory go with it.
        UIF::CUIFLoadableBitmapProvider::freeAll();
        UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
        UIF::traceChannel().resetLevel();
        TCSI::setTraceController(nullptr);
        osService.reset();
        KitTest::TearDown();
    }
    std::vector<std::string> lines() { return traces.texts("UIF"); }
    bool hasLine(const std::string& prefix)
    {
        for (const std::string& line : lines()) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    // Whether a modal window (or anything else) was put on the screen.
    bool windowShown() const { return presentation->First() != nullptr; }

    // Trace lines need the OS service.
    std::optional<ScopedOSService> osService;
    testing_support::TraceLineCollector traces;
    FakeFactory factory;
};

}  // namespace uif_testing
