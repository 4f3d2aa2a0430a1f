#include "framework/TCSI/Assertion.h"

#include <cstdio>
#include <cstdlib>

namespace TCSI {

void assertionFailed(const char* sourceFile, int line)
{
    std::fprintf(stderr, "Assertion failed! (%s:%d)\n", sourceFile ? sourceFile : "", line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace TCSI
