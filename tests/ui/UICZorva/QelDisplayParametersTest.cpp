// The running program on the shipped data has a value, read through the PC link's parameter
// context, for every parameter that docs/display-parameters.md lists as there from the start.
// A vector's value is not sent on that context: the controller says that its type is not
// supported only when there is a value, and that it is null when there is none.
#include "ui/UICZorva/QelKmtTesting.h"

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICZorva/screens/DisplayParameters.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kNotSupported = "PAC/Error/Out> Parameter Type is not supported!";

bool isVector(std::int32_t id)
{
    const auto type = PARI::CParamInfo::getType(id);
    return type == PARI::CVariant::LongVector || type == PARI::CVariant::DoubleVector || type == PARI::CVariant::StringVector;
}

class QelDisplayParametersTest : public qel_kmt_testing::QelKmtTest {
protected:
    // The output without the answers to the vectors' listening, which are Errors in form only.
    std::string errorsBesides()
    {
        std::istringstream lines(testing_support::errorsBesidesTheSensorFoot(qel->output()));
        std::string errors;
        for (std::string line; std::getline(lines, line);) {
            if (line != kNotSupported) errors += line + "\n";
        }
        return errors;
    }
};

}  // namespace

TEST_F(QelDisplayParametersTest, EveryParameterTheDisplayShowsFromTheStartHasAValue)
{
    const display_parameters::CDisplayList list =
        display_parameters::readDisplayList(std::filesystem::path(QEL_SOURCE_DIR) / "docs/display-parameters.md");
    ASSERT_GT(list.always.size(), 100u);
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    // The sensor foot's information comes once it has answered.
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();

    std::set<std::int32_t> waiting;
    std::vector<std::int32_t> vectors;
    for (std::int32_t id : list.always) {
        if (isVector(id)) {
            vectors.push_back(id);
            continue;
        }
        waiting.insert(id);
        ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, id, 0)));
    }
    for (auto until = std::chrono::steady_clock::now() + 30s; !waiting.empty() && std::chrono::steady_clock::now() < until;) {
        const std::optional<std::string> answer = client.readMessageOf(1, 1s);
        if (!answer || answer->size() < 4 || answer->compare(2, 2, "4 ") != 0) continue;
        waiting.erase(std::atoi(answer->c_str() + 4));
    }
    std::string missing;
    for (std::int32_t id : waiting) missing += " " + std::to_string(id) + " " + PARI::CParamInfo::getName(id);
    for (std::int32_t id : vectors) {
        const std::size_t before = count(kNotSupported);
        const std::string null = "Parameter " + std::to_string(id) + " is Null";
        ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, id, 0)));
        bool answered = false;
        for (int look = 0; look < 100 && !answered; ++look) {
            answered = count(kNotSupported) > before || count(null) > 0;
            if (!answered) std::this_thread::sleep_for(50ms);
        }
        if (count(kNotSupported) == before) missing += " " + std::to_string(id) + " " + PARI::CParamInfo::getName(id);
    }
    EXPECT_EQ(missing, "") << qel->output();
    EXPECT_EQ(errorsBesides(), "");
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}
