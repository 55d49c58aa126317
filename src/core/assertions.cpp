/*
 * Reports a failed check on standard error and aborts. Standard output is flushed first, so
 * earlier progress text is not lost.
 */
#include "core/assertions.h"

#include <cstdio>
#include <cstdlib>

namespace tarvo {

void assertionFailed(const char* condition, const char* file, unsigned line, const char* function) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion `%s' failed in %s, line %u, function %s\n", condition, file, line,
                 function);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tarvo
