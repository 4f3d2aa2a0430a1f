#pragma once
// Where the build put the program and the shipped data, and where the sources are.
// Compiled once into the test support library, so that test sources do not differ
// between build folders.
namespace qeltest {
const char* binaryPath();
const char* sourceDir();
const char* shippedDataDir();
}  // namespace qeltest

#define QEL_BINARY (::qeltest::binaryPath())
#define QEL_SOURCE_DIR (::qeltest::sourceDir())
#define QEL_SHIPPED_DATA_DIR (::qeltest::shippedDataDir())
