// The one way a run ends early (see fatal_error.h).

#include "core/fatal_error.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tarvo {

namespace {
// Null until a driver installs a hook; endRun tests it before the call.
RunEndHook runEndHook = nullptr;
}

void setRunEndHook(RunEndHook hook) { runEndHook = hook; }

void endRun(int status) {
    std::cout.flush();
    std::fflush(stdout);
    // The hook comes after both flushes, so a hook that jumps away leaves no output pending.
    if (runEndHook) runEndHook(status);
    std::exit(status);
}

void fatalError(const char* message) {
    // The message goes out through stdio, so text still held by std::cout must be written first to
    // keep the order.
    std::cout.flush();
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    endRun(1);
}

void fatalError(const std::string& message) { fatalError(message.c_str()); }

void inputError(const std::string& file, const std::string& what) {
    fatalError("Error in `" + file + "': " + what);
}

void inputErrorAtLine(const std::string& file, unsigned line, const std::string& what) {
    fatalError("Error in `" + file + "', line " + std::to_string(line) + ": " + what);
}

}  // namespace tarvo
