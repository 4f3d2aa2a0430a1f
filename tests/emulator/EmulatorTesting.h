// Helpers of the emulator tests: the text of namespace files built from small pieces, and a
// fixture with the messaging framework, an emulator worker thread ("PFE") on which namespaces
// are loaded and deleted, a registry store of its own and the "PFE" trace lines collected.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "emulator/PFE/CExpression.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "emulator/PFE/TraceChannel.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "messaging/MessagingTesting.h"
#include "platform/Registry.h"
#include "support/TraceLineCollector.h"

namespace emulator_testing {

// One attribute entry.
inline std::string attribute(const std::string& key, const std::string& type, const std::string& value)
{
    return "<e><Key>" + key + "</Key><Value v=\"Attribute\"><Type>" + type + "</Type><Value>" + value +
           "</Value></Value></e>\n";
}

// One expression entry; each piece of the body on lines of its own.
inline std::string expression(const std::string& key, const std::string& type, const std::string& attributes = "",
                              const std::string& nested = "")
{
    return "<e><Key>" + key + "</Key><Value v=\"" + type + "\">\n<Attributes>\n" + attributes + "</Attributes>\n<Expressions>\n" +
           nested + "</Expressions>\n</Value></e>\n";
}

inline std::string constant(const std::string& key, const std::string& value)
{
    return expression(key, "ConstantExpression", attribute("Value", "Float", value));
}

inline std::string reference(const std::string& key, const std::string& name)
{
    return expression(key, "ExpressionReference", attribute("ReferencedExpression", "Reference", name));
}

inline std::string floatingInput(const std::string& key, const std::string& itemId, const std::string& initial,
                                 const std::string& type = "FloatingInputItem")
{
    return expression(key, type, attribute("InitialValue", "Float", initial) + attribute("ItemId", "String", itemId));
}

inline std::string floatingOutput(const std::string& key, const std::string& itemId, const std::string& value,
                                  const std::string& type = "FloatingOutputItem", const std::string& factor = "60",
                                  const std::string& unit = "rpm")
{
    return expression(key, type,
                      attribute("ItemId", "String", itemId) + attribute("Description", "String", "the " + itemId) +
                          attribute("Factor", "Float", factor) + attribute("RangeMin", "Float", "0") +
                          attribute("RangeMax", "Float", "1300") + attribute("Unit", "String", unit),
                      value);
}

// An emulated point of the kind (an input point reads the nested expressions, an output point
// starts from the initial value).
inline std::string point(const std::string& key, const std::string& type, const std::string& pointId,
                         const std::string& nested, const std::string& rangeMax = "1", const std::string& more = "")
{
    return expression(key, type,
                      attribute("PointId", "String", pointId) + attribute("Description", "String", "the " + pointId) +
                          attribute("RangeMin", "UnsignedInteger", "0") + attribute("RangeMax", "UnsignedInteger", rangeMax) +
                          more,
                      nested);
}

inline std::string outputPoint(const std::string& key, const std::string& type, const std::string& pointId,
                               const std::string& initial = "0")
{
    return point(key, type, pointId, "", "65535", attribute("InitialValue", "Float", initial));
}

// A whole namespace file around the top-level entries.
inline std::string document(const std::string& entries)
{
    return "<?xml version=\"1.0\"?>\n<root>\n<ExpressionNamespace ID=\"1\" VERSION=\"0\">\n<Expressions>\n" + entries +
           "</Expressions>\n</ExpressionNamespace>\n</root>\n";
}

// The line (from 1) of the nth place of the text that holds the marker; 0 when none does.
inline int lineOf(const std::string& text, const std::string& marker, int nth = 1)
{
    std::size_t at = text.find(marker);
    while (at != std::string::npos && --nth > 0) at = text.find(marker, at + 1);
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

class EmulatorTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-pfe-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        previousRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(folder / "registry");
        TCSI::setTraceController(&lines);
        emulator = std::make_unique<messaging_testing::Worker>(worker("PFE", 15));
    }
    void TearDown() override
    {
        emulator->run([this] { spaces.clear(); });
        MessagingTest::TearDown();
        host::setRegistryFile(previousRegistry);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Loads and initialises a namespace from the text on the emulator thread; it lives until
    // the end of the test (or the next load). False when it was refused.
    bool load(const std::string& text)
    {
        bool loaded = false;
        emulator->run([&] {
            spaces.push_back(std::make_unique<PFE::CExpressionNamespace>());
            loaded = spaces.back()->loadText(text, "fixture.xml") && spaces.back()->initialize();
        });
        return loaded;
    }
    PFE::CExpressionNamespace& space() { return *spaces.back(); }
    PFE::CExpression& top(const std::string& name) { return *space().getExpressions().at(name); }
    // The "PFE" lines so far.
    std::vector<std::string> traced() { return lines.texts("PFE"); }
    // Whether a "PFE" line is exactly the text.
    bool wasTraced(const std::string& text)
    {
        for (const std::string& line : traced()) {
            if (line == text) return true;
        }
        return false;
    }

    std::filesystem::path folder;
    std::filesystem::path previousRegistry;
    testing_support::TraceLineCollector lines;
    std::unique_ptr<messaging_testing::Worker> emulator;
    std::vector<std::unique_ptr<PFE::CExpressionNamespace>> spaces;
};

// Records the interrupts and the positions reported to it; callable from any thread.
class InterruptRecorder : public IOPI::IInterruptCB {
public:
    struct Reached {
        std::int32_t position;
        bool forward;
        bool operator==(const Reached&) const = default;
    };

    void onInterrupt() override
    {
        std::lock_guard lock(m_mutex);
        ++m_interrupts;
    }
    void onPositionReached(std::int32_t position, bool forward) override
    {
        std::lock_guard lock(m_mutex);
        m_reached.push_back({position, forward});
    }
    int interrupts()
    {
        std::lock_guard lock(m_mutex);
        return m_interrupts;
    }
    // The positions reported since the last call.
    std::vector<Reached> takeReached()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_reached, {});
    }

private:
    std::mutex m_mutex;
    int m_interrupts = 0;
    std::vector<Reached> m_reached;
};

inline std::ostream& operator<<(std::ostream& out, const InterruptRecorder::Reached& r)
{
    return out << "(" << r.position << (r.forward ? ", forward)" : ", backward)");
}

// The emulator fixture with an I/O-point manager, messaging started and an emulator tick that
// the test sends on the emulator thread.
class PointsTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        IOPMgr::CIOPointMGR::create();
        MSGI::IMsgChannel::startMessaging();
        emulator->run([this] { ticker = std::make_unique<PFE::CMsgPFETick::CMsgPFETickSender>(); });
    }
    void TearDown() override
    {
        emulator->run([this] {
            ticker.reset();
            spaces.clear();
        });
        IOPMgr::CIOPointMGR::destroy();
        EmulatorTest::TearDown();
    }

    // Emulator ticks, each taken by every receiver before the next one.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            emulator->run([this] { ticker->send(); });
            emulator->flush();
        }
    }
    // Sets a top-level input expression.
    void set(const std::string& name, double value) { dynamic_cast<PFE::CInputExpression&>(top(name)).setValue(value); }
    IOPI::IIOPoint* pointNamed(const std::string& pointId)
    {
        IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
        return points->existsIOPoint(pointId) ? points->getIOPoint(pointId) : nullptr;
    }
    template <class Kind>
    Kind& as(const std::string& pointId)
    {
        Kind* kind = Kind::fromIOPoint(pointNamed(pointId));
        EXPECT_NE(kind, nullptr) << pointId;
        return *kind;
    }

    std::unique_ptr<PFE::CMsgPFETick::CMsgPFETickSender> ticker;
};

}  // namespace emulator_testing
