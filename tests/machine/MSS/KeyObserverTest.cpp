// The key observers of the manual speed sensor on their own: the machine's keys, through the
// shipped key-code map, reach the sensor as the observer's pair of functions, at once while the
// upper-shaft security is active, otherwise once it is (a key let go first sends its release).
#include "SpeedSensorTesting.h"

using namespace mss_testing;

namespace {

using Strings = std::vector<std::string>;
using Observer = Sensor::CVFMObserver;

// The start/stop key and the kickback key of the shipped map.
constexpr std::int32_t kStartStopKey = 8;
constexpr std::int32_t kKickbackKey = 9;

class KeyObserverTest : public SpeedSensorTest {
protected:
    void SetUp() override
    {
        SpeedSensorTest::SetUp();
        connected.value = 0;
        slider.value = 128;
    }
    void TearDown() override
    {
        // The key states are the process's: a key left held is let go.
        if (m_keys != nullptr) {
            for (std::int32_t code : {kStartStopKey, kKickbackKey}) tst.run([&] { m_keys->send(code, false); });
        }
        SpeedSensorTest::TearDown();
    }
    void addManagers() override
    {
        SpeedSensorTest::addManagers();
        std::string catalogue = testing_support::readFile(root / "ClassCatalog.oba");
        catalogue.insert(catalogue.find("</CLASS_CATALOG>"), "<Element v=\"PLA_CClassClass\">\r\n<ClassName>VFM::CKeyCodeMap</ClassName>\r\n"
                                                             "<ImportFileName>VFM\\CKeyCodeMap</ImportFileName>\r\n"
                                                             "<Flags>1 </Flags>\r\n</Element>\r\n");
        catalogue.insert(catalogue.find("</nextObjIds>"), "<e>1 </e>\r\n");
        testing_support::writeFile(root / "ClassCatalog.oba", catalogue);
        testing_support::writeFile(root / "CKeyCodeMap1.xml", shipped("CKeyCodeMap1.xml"));
    }
    // The key input reports the key; the sensor's thread takes what follows.
    void key(std::int32_t code, bool pressed)
    {
        if (m_keys == nullptr) m_keys = &makeOn<KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender>(tst);
        tst.run([&] { m_keys->send(code, pressed); });
        for (int i = 0; i < 4; ++i) onMss([] {});
    }
    bool observerIn(Observer& observer, Observer::State state)
    {
        bool in = false;
        onMss([&] { in = observer.isIn(state); });
        return in;
    }

private:
    KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender* m_keys = nullptr;
};

TEST_F(KeyObserverTest, WhileTheSecurityIsActiveEachKeyReachesTheSensorAsItsPairOfFunctions)
{
    ASSERT_TRUE(start());
    activate();
    armSecurity();
    onMss([] {});
    sent();
    Observer& startStop = *sensor().getStartStopKeys();
    key(kStartStopKey, true);
    EXPECT_TRUE(isIn(Sensor::kButtonPressed)) << "the press function";
    EXPECT_TRUE(observerIn(startStop, Observer::kIdle));
    key(kStartStopKey, false);
    EXPECT_TRUE(isIn(Sensor::kStop)) << "the release function";
    tick(2100ms);
    EXPECT_TRUE(sent().empty()) << "released before the hold time";
    // The kickback key: its press asks for a kickback, its release ends it.
    key(kKickbackKey, true);
    EXPECT_EQ(sent(), (Strings{"6 1", "6 0"}));
    result(0);
    key(kKickbackKey, false);
    EXPECT_TRUE(observerIn(*sensor().getKickbackKeys(), Observer::kIdle));
}

TEST_F(KeyObserverTest, APressWhileTheSecurityIsInactiveWaitsForItAndAReleaseFirstSendsOnlyTheRelease)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    Observer& startStop = *sensor().getStartStopKeys();
    Observer& kickback = *sensor().getKickbackKeys();
    // Let go before the security is active: the release alone reaches the sensor.
    key(kStartStopKey, true);
    EXPECT_TRUE(observerIn(startStop, Observer::kWaitUss));
    EXPECT_TRUE(isIn(Sensor::kStop));
    key(kStartStopKey, false);
    EXPECT_TRUE(observerIn(startStop, Observer::kIdle));
    armSecurity();
    onMss([] {});
    tick(2100ms);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(isIn(Sensor::kStop));

    // Held: an inactive report changes nothing, the active one lets the press through.
    armSecurity(false);
    onMss([] {});
    key(kKickbackKey, true);
    EXPECT_TRUE(observerIn(kickback, Observer::kWaitUss));
    EXPECT_TRUE(sent().empty());
    armSecurity(false);
    onMss([] {});
    EXPECT_TRUE(observerIn(kickback, Observer::kWaitUss));
    armSecurity();
    onMss([] {});
    EXPECT_TRUE(observerIn(kickback, Observer::kIdle));
    EXPECT_EQ(sent(), (Strings{"6 1", "6 0"}));
    result(0);
    key(kKickbackKey, false);
}

}  // namespace
