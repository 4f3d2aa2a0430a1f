// Values that outlive the process: a save request writes every input expression's value into
// the registry store, and the next process starts from it instead of the initial value.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "EmulatorTesting.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "support/QelProcess.h"

using namespace emulator_testing;

namespace {

// Carries the path of the parent's registry store to the child process. Without it the child's
// test skips itself.
constexpr const char* kRegistryVariable = "QEL_TEST_PFE_REGISTRY";

// Holds one input at the top and one nested in another expression, to cover both forms of key,
// "speed" and "holder.Input". Parent and child load the same text, so the child looks for the keys
// the parent wrote.
std::string storedNamespace()
{
    return document(floatingOutput("shown", "Speed", reference("Value", "speed")) + floatingInput("speed", "Speed", "3") +
                    expression("holder", "Negation", "", floatingInput("Input", "Zero", "3")));
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a search in it
// finds nothing.
std::string contentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StoredValuesTest : public EmulatorTest {
protected:
    void set(PFE::CExpression& input, double value)
    {
        emulator->run([&] { dynamic_cast<PFE::CInputExpression&>(input).setValue(value); });
    }
    void save()
    {
        auto& sender = makeOn<PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesSender>(*emulator);
        MSGI::IMsgChannel::startMessaging();
        emulator->run([&] { sender.send(); });
        // Callers read the store right after save, so the request has to be handled before this
        // returns.
        emulator->flush();
    }
};

// Loads the namespace on the registry store that its parent names and prints the starting values.
class StoredValuesChildProcess : public StoredValuesTest {};

}  // namespace

TEST_F(StoredValuesTest, WithoutAStoredValueAnInputStartsFromItsInitialValue)
{
    ASSERT_TRUE(load(storedNamespace()));
    EXPECT_EQ(top("speed").peekValue(), 3.0);
}

TEST_F(StoredValuesTest, ASaveWritesTheValuesAndAFreshProcessRestoresThem)
{
    ASSERT_TRUE(load(storedNamespace()));
    set(top("speed"), 5.5);
    set(*top("holder").getExpressions().at("Input"), 0.0);
    save();
    // The bytes are stored lowest first, so the 40 and 16 that begin the number stand at the end
    // of the line.
    const std::string stored = contentsOf(folder / "registry");
    // 5.5 is 0x4016000000000000; the nested input keeps its full name.
    EXPECT_NE(stored.find("[Software\\Halvorn\\Qel\\PFE\\Expressions\\speed]\n\"Value\"=hex:00,00,00,00,00,00,16,40\n"),
              std::string::npos)
        << stored;
    // A stored 0 differs from the initial value 3, so it shows that zero is written like any other
    // value.
    EXPECT_NE(stored.find("[Software\\Halvorn\\Qel\\PFE\\Expressions\\holder.Input]\n\"Value\"=hex:00,00,00,00,00,00,00,00\n"),
              std::string::npos)
        << stored;

    // The child is this same test program, started again with a filter that picks the one test
    // meant for it.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    testing_support::QelProcess child({"--gtest_filter=StoredValuesChildProcess.PrintsTheStartingValues"},
                                      {{kRegistryVariable, (folder / "registry").string()}}, {self});
    EXPECT_TRUE(child.waitForOutput("starting values: 5.5 0", std::chrono::seconds(20))) << child.output() << child.errors();
    // The exit code adds the child's own assertions to the check of its output.
    EXPECT_EQ(child.waitForExit(std::chrono::seconds(20)), 0);
}

// Every input opens its key of stored values when the namespace starts: the store is written
// once for all of them, not once for each.
TEST_F(StoredValuesTest, StartingANamespaceWritesTheStoreOnce)
{
    std::string inputs;
    for (int i = 0; i < 300; ++i) inputs += floatingInput("in" + std::to_string(i), "Item" + std::to_string(i), "1");
    // Non-blocking, so that the read loop ends once no events are left. The watch has to be set
    // before the load to see its writes.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    ASSERT_TRUE(load(document(inputs)));
    int stores = 0;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Only a file moved into place under the name "registry" counts as a store; the close
            // events that are also watched are passed over.
            if ((event->mask & IN_MOVED_TO) != 0 && std::string(event->name) == "registry") ++stores;
            // Events vary in length: each is a fixed header followed by len bytes of name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(stores, 1);
    const std::string stored = contentsOf(folder / "registry");
    // The key of the last input shows that the single write holds the late keys too, not just the
    // first.
    EXPECT_NE(stored.find("[Software\\Halvorn\\Qel\\PFE\\Expressions\\in299]"), std::string::npos);
}

TEST_F(StoredValuesTest, AStoredValueOfAnotherSizeIsIgnored)
{
    // Written before the load, because the inputs take their stored values then. A double needs 8
    // bytes, so these 4 cannot be one and the initial value 3 stays.
    ASSERT_TRUE(host::currentUserRegistry().writeBinary("Software\\Halvorn\\Qel\\PFE\\Expressions\\speed", "Value", {1, 2, 3, 4}));
    ASSERT_TRUE(load(storedNamespace()));
    EXPECT_EQ(top("speed").peekValue(), 3.0);
    EXPECT_TRUE(wasTraced("stored value of 4 bytes ignored: Software\\Halvorn\\Qel\\PFE\\Expressions\\speed\\Value"));
}

TEST_F(StoredValuesTest, AKeyPathOf511CharactersIsStoredALongerOneIsRefused)
{
    // "Software\\Halvorn\\Qel\\PFE\\Expressions\\" takes 37 of them.
    const std::string longest(511 - 37, 'k');
    // One character more than the longest: 37 + 474 = 511 is stored, 37 + 475 = 512 is refused.
    const std::string tooLong(512 - 37, 'l');
    ASSERT_TRUE(load(document(floatingInput(longest, "A", "1") + floatingInput(tooLong, "B", "1"))));
    set(top(longest), 4);
    set(top(tooLong), 4);
    save();
    const std::string root = "Software\\Halvorn\\Qel\\PFE\\Expressions\\";
    EXPECT_TRUE(host::currentUserRegistry().readBinary(root + longest, "Value").has_value());
    EXPECT_FALSE(host::currentUserRegistry().readBinary(root + tooLong, "Value").has_value());
    EXPECT_TRUE(wasTraced("registry key longer than 511 characters refused: " + root + tooLong));
}

TEST_F(StoredValuesChildProcess, PrintsTheStartingValues)
{
    const char* registry = std::getenv(kRegistryVariable);
    if (registry == nullptr) GTEST_SKIP() << "run by StoredValuesTest";
    // Has to come before the load, or the inputs would start without the parent's values.
    host::setRegistryFile(registry);
    ASSERT_TRUE(load(storedNamespace()));
    // %g prints 5.5 and 0 without trailing zeros, exactly the text the parent waits for.
    std::printf("starting values: %g %g\n", top("speed").peekValue(), top("holder").getExpressions().at("Input")->peekValue());
    // Output to a pipe is buffered, so the flush lets the waiting parent see the line at once.
    std::fflush(stdout);
}
