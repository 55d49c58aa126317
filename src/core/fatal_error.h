#pragma once
// The one way a run ends early. Command-line errors, input errors and
// subnets that cannot be routed print their message on standard output and
// end the process with status 1 (help ends with 0); no error travels as an
// exception. A fuzzing or test build may install a hook that is called
// instead of ending the process (it must not return, e.g. it jumps back to
// its driver); when it returns, the process ends anyway.

#include <string>

namespace tarvo {

typedef void (*RunEndHook)(int status);
void setRunEndHook(RunEndHook hook);

// Flushes standard output and ends the run with `status`.
[[noreturn]] void endRun(int status);

// Prints `message` as one or more lines, then ends the run with status 1.
[[noreturn]] void fatalError(const std::string& message);
// The same without building a string, for when memory has run out.
[[noreturn]] void fatalError(const char* message);

// "Error in `file': what" and "Error in `file', line N: what".
[[noreturn]] void inputError(const std::string& file, const std::string& what);
[[noreturn]] void inputErrorAtLine(const std::string& file, unsigned line, const std::string& what);

}  // namespace tarvo
