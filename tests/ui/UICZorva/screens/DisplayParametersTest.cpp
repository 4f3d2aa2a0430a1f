// The list of the parameters the display shows (docs/display-parameters.md) is the one the
// screen descriptions, the models of their words and the shipped data make now, and every
// parameter on it has a source of its value.
#include "ui/UICZorva/screens/DisplayParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/BuildPaths.h"

namespace {

std::filesystem::path sourceData() { return std::filesystem::path(QEL_SOURCE_DIR) / "data"; }
std::filesystem::path listPage() { return std::filesystem::path(QEL_SOURCE_DIR) / "docs/display-parameters.md"; }

}  // namespace

TEST(DisplayParameters, TheListIsCurrent)
{
    const std::string page = display_parameters::displayListPage(sourceData());
    std::ifstream in(listPage(), std::ios::binary);
    std::stringstream committed;
    committed << in.rdbuf();
    if (committed.str() != page && std::getenv("QEL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(listPage(), std::ios::binary) << page;
        ADD_FAILURE() << listPage() << " written anew: look at it before it is committed";
        return;
    }
    EXPECT_EQ(committed.str(), page) << "QEL_UPDATE_GOLDEN=1 writes " << listPage();
}

TEST(DisplayParameters, EveryParameterOnTheListHasASource)
{
    std::string missing;
    for (const auto& [id, parameter] : display_parameters::displayParameters(sourceData())) {
        if (!parameter.hasSource()) missing += " " + std::to_string(id) + " " + PARI::CParamInfo::getName(id) + " (" + display_parameters::windowsText(parameter) + ")\n";
    }
    EXPECT_EQ(missing, "") << "no shipped default and no publisher";
}
