// The tests' temporary folders: what a death test's child makes before it aborts must not
// stay behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "support/FileAccessTesting.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(TemporaryFolderTest, WhatADeathTestChildLeavesGoesWithTheFolderOfTheTest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::path outer;
    {
        const testing_support::TemporaryFolder folder("qel-outer");
        outer = folder.path();
        EXPECT_DEATH(
            {
                const testing_support::TemporaryDataRoot left;
                std::abort();
            },
            "");
        // The child ran this test again up to the abort, inside the folder of this one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outer), {}), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(outer));
}

}  // namespace
