#pragma once
// One assertion macro for every internal consistency check. A failed check
// prints the condition text, source file, line and function, then aborts.
// It stays active in Release builds: the checks guard invariants that a
// corrupted routing state would silently break otherwise.

namespace tarvo {
[[noreturn]] void assertionFailed(const char* condition, const char* file, unsigned line,
                                  const char* function);
}

#define TARVO_ASSERT(cond)                                                        \
    ((cond) ? static_cast<void>(0)                                                \
            : ::tarvo::assertionFailed(#cond, __FILE__, __LINE__, __func__))
