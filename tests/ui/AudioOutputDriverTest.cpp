// The host's audio output driver: its sound table (good and bad lines), the play and stop
// requests on a counting output, each traced, and SDL's audio output on the "dummy" driver,
// which needs no sound device, and on the sound library, quiet without one.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <cstdlib>

#include "messaging/MessagingTesting.h"
#include "platform/AudioOutput.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"
#include "ui/UUIWin32/CAudioOutputDriver.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace {

using messaging_testing::Worker;
using UUIWin32::CAudioOutputDriver;

// Counts plays and stops and keeps the last sound's length.
class CountingOutput : public host::AudioOutput {
public:
    std::string getName() const override { return "counting"; }
    void play(const host::Sound& sound, std::uint32_t repeat) override
    {
        // The counter is inherited, and the tests read it back through getPlayCount(). A call
        // counts once whatever its repeat is.
        ++m_played;
        lastSamples = sound.samples.size();
        lastRepeat = repeat;
    }
    void stop() override { ++stops; }
    std::size_t lastSamples = 0;
    std::uint32_t lastRepeat = 0;
    int stops = 0;
};

TEST(AudioOutputTone, FadesInAndOutAndPausesAreSilent)
{
    // The pairs are frequency in Hz and length in ms: 20 ms of 1000 Hz, then a 10 ms pause, since
    // frequency 0 means silence.
    const host::Sound sound = host::makeTone({{1000, 20}, {0, 10}});
    // 20 ms is one fiftieth of a second and the 10 ms pause one hundredth, so the expected lengths
    // follow the sample rate.
    const std::size_t tone = host::kSampleRate / 50;
    ASSERT_EQ(sound.samples.size(), tone + host::kSampleRate / 100);
    // The first and the last sample of the tone must be exactly 0, so the wave starts and stops
    // without a jump.
    EXPECT_EQ(sound.samples.front(), 0);
    EXPECT_EQ(sound.samples[tone - 1], 0);
    const auto loudest = *std::max_element(sound.samples.begin(), sound.samples.begin() + std::ptrdiff_t(tone));
    // A tone that stayed silent would pass the two zero checks above, so the middle has to be loud
    // as well.
    EXPECT_GT(loudest, 9000);
    EXPECT_TRUE(std::all_of(sound.samples.begin() + std::ptrdiff_t(tone), sound.samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(AudioOutputSdl, TheDummyDriverPlaysWithoutADevice)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because setenv may change or move the string that getenv returned.
    // Afterwards old only tells whether the variable was set at all, which decides between
    // restoring and unsetting it.
    const std::string kept = old != nullptr ? old : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<host::AudioOutput> out = host::openAudioOutput(true, &error);
    EXPECT_EQ(out->getName(), "dummy") << error;
    // A repeat of 2 is still one play: the count below is 1.
    out->play(host::makeTone({{440, 30}}), 2);
    out->stop();
    EXPECT_EQ(out->getPlayCount(), 1u);
    // The SDL output goes before the next one is opened and before the environment is put back.
    out.reset();
    // With false no sound is asked for, and the result is an output named "null" rather than a
    // null pointer, so callers can use it without a check.
    EXPECT_EQ(host::openAudioOutput(false)->getName(), "null");
    if (old != nullptr) {
        ::setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    } else {
        ::unsetenv("SDL_AUDIODRIVER");
    }
}

// The sound library's own complaints on a machine without sound ("ALSA lib ..." on standard
// error) do not reach the console: the driver says it in one line of its own.
TEST(AudioOutputSdl, TheSoundLibraryWritesNothingToStandardErrorWithoutADevice)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = old != nullptr ? old : "";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    // The capture redirects the standard error descriptor itself, so it also catches what a C
    // library writes. It has to start before the output is opened.
    testing::internal::CaptureStderr();
    std::string error;
    std::unique_ptr<host::AudioOutput> out = host::openAudioOutput(true, &error);
    // Closing comes before the capture ends, so that messages written while closing are checked
    // too. Whether a device was found is not checked: the test holds on machines with and without
    // sound.
    out.reset();
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
    if (old != nullptr) {
        ::setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    } else {
        ::unsetenv("SDL_AUDIODRIVER");
    }
}

// Two worker threads stand for two programs: the driver lives on WIN and the sender on TOOL, so
// each request crosses threads as a real one does.
class AudioOutputDriverTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // The collector is in place before the driver exists, so lines traced while the driver is
        // being made are caught as well.
        TCSI::setTraceController(&lines);
        UUIWin32::traceChannel().setLevel(TCSI::Level::Info);
        MSGI::IMsgChannel::startMessaging();
        std::filesystem::create_directories(root / "UUIWin32");
        // The table must be on disk before the driver is made, since the driver reads it then.
        // Sound 1 is 10 ms of 1000 Hz; sound 9 is 20 ms of 500 Hz and a 20 ms pause.
        testing_support::writeFile(root / "UUIWin32" / "Sounds.txt", "1 1000:10\r\n9 500:20 0:20\r\n");
        win = worker("WIN");
        tool = worker("TOOL");
        driver = &makeOn<CAudioOutputDriver>(win);
        auto counting = std::make_unique<CountingOutput>();
        // The plain pointer is taken before ownership moves to the driver. It is good only as long
        // as the driver keeps this output.
        output = counting.get();
        win.run([&] { driver->setOutput(std::move(counting)); });
        sender = &makeOn<AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileSender>(tool);
    }
    void TearDown() override
    {
        // The driver is destroyed on its own thread while messaging still runs; only then does the
        // base class take the rest down.
        destroyOn(win, *driver);
        UUIWin32::traceChannel().resetLevel();
        MessagingTest::TearDown();
        // The collector is a member of the fixture, so the trace must let go of it before the
        // fixture is destroyed.
        TCSI::setTraceController(nullptr);
    }
    // Sends from TOOL and then flushes WIN, so the driver has handled the message on return and
    // the tests can check without waiting.
    void request(const std::function<void()>& send)
    {
        tool.run(send);
        win.flush();
    }

    testing_support::TraceLineCollector lines;
    Worker win{};
    Worker tool{};
    CAudioOutputDriver* driver = nullptr;
    CountingOutput* output = nullptr;
    AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileSender* sender = nullptr;
};

TEST_F(AudioOutputDriverTest, PlaysTheNumberedSoundsOfItsTableAndTracesEachRequest)
{
    EXPECT_EQ(driver->getSounds().size(), 2u);
    request([&] { sender->sendSound(9, 2); });
    EXPECT_EQ(output->getPlayCount(), 1u);
    // 20 ms of tone and 20 ms of pause are 40 ms, one twenty-fifth of a second. The repeat is
    // passed on as a number and does not lengthen the samples.
    EXPECT_EQ(output->lastSamples, std::size_t(host::kSampleRate / 25));
    EXPECT_EQ(output->lastRepeat, 2u);
    // Neither an unknown number nor a file name reaches the output, so the play count stays at 1.
    request([&] { sender->sendSound(5, 1); });
    request([&] { sender->send("V:\\song.wav", 1); });
    EXPECT_EQ(output->getPlayCount(), 1u);
    request([] { AODI::CMsgAODStopPlayingWaveFile::CMsgAODStopPlayingWaveFileSender().send(); });
    EXPECT_EQ(output->stops, 1);
    // The list is exact: reading the good table and the stop request add no line.
    EXPECT_EQ(lines.texts("UUIWin32"), (std::vector<std::string>{"CAudioOutputDriver: sound 9 x2 on counting",
                                                                 "CAudioOutputDriver: no sound 5",
                                                                 "CAudioOutputDriver: file V:\\song.wav is not played here"}));
}

TEST_F(AudioOutputDriverTest, WithoutATableEverySoundIsSilent)
{
    std::filesystem::remove(root / "UUIWin32" / "Sounds.txt");
    // The fixture's driver read its table before the file was removed, so a second driver is
    // needed to meet the missing file.
    auto& bare = makeOn<CAudioOutputDriver>(win);
    EXPECT_TRUE(bare.getSounds().empty());
    EXPECT_TRUE(lines.waitFor("UUIWin32", "CAudioOutputDriver: no sound table UUIWin32\\Sounds.txt"));
    destroyOn(win, bare);
}

TEST_F(AudioOutputDriverTest, TheTableKeepsGoodLinesAndTracesBadOnes)
{
    lines.clear();
    const auto sounds = CAudioOutputDriver::parseSounds("# comment\r\n"
                                                        "1 1000:100\r\n"
                                                        "  \r\n"
                                                        "12 880:20 0:20 880:20\n"
                                                        "2 1000\n"
                                                        "3 1000:0\n"
                                                        "4 30000:10\n"
                                                        "0 1000:10\n"
                                                        "x 1000:10\n"
                                                        "5\n"
                                                        "6 1000:10 junk\n");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds.at(1).samples.size(), std::size_t(host::kSampleRate / 10));
    // Three parts of 20 ms, the pause included, make 60 ms.
    EXPECT_EQ(sounds.at(12).samples.size(), std::size_t(3 * host::kSampleRate / 50));
    const std::vector<std::string> errors = lines.texts("UUIWin32");
    ASSERT_EQ(errors.size(), 7u);
    EXPECT_EQ(errors.front(), "CAudioOutputDriver: UUIWin32\\Sounds.txt line 5 is no sound, left out: 2 1000");
    // The shipped table: every sound the display asks for.
    lines.clear();
    const auto shipped = CAudioOutputDriver::parseSounds(testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/UUIWin32/Sounds.txt"));
    std::vector<std::int32_t> numbers;
    // The expected list is ascending, so the table has to iterate in the order of its numbers.
    for (const auto& [number, sound] : shipped) numbers.push_back(number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
    EXPECT_TRUE(lines.texts("UUIWin32").empty());
}

TEST_F(AudioOutputDriverTest, ASoundLongerThanTenSecondsIsABadLine)
{
    // A table line of 64 KB would otherwise make hours of samples.
    std::string tenSeconds = "1";
    for (int i = 0; i < 5; ++i) tenSeconds += " 440:2000";
    lines.clear();
    // Sound 1 is 5 x 2000 = 10000 ms, exactly the limit, and is kept. Sound 2 repeats those tones
    // after its own number and adds a 1 ms pause: 10001 ms is too long, so pauses count towards
    // the limit.
    const auto sounds = CAudioOutputDriver::parseSounds(tenSeconds + "\n2" + tenSeconds.substr(1) + " 0:1\n");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds.at(1).samples.size(), std::size_t(10 * host::kSampleRate));
    EXPECT_EQ(lines.texts("UUIWin32").size(), 1u);
}

}  // namespace
