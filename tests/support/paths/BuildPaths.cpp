/*
 * Gives callers the binary, source and shipped-data paths held in three QEL_BUILD macros.
 */
#include "support/BuildPaths.h"

namespace qeltest {
const char* binaryPath() { return QEL_BUILD_BINARY; }
const char* sourceDir() { return QEL_BUILD_SOURCE_DIR; }
const char* shippedDataDir() { return QEL_BUILD_SHIPPED_DATA_DIR; }
}  // namespace qeltest
