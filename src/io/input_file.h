#pragma once
// A file the run reads, opened without ever waiting on it. Only two kinds
// are read: a regular file, and a pipe (a named one, or one a shell made)
// whose writer is already there. A folder reads as nothing, a device such as
// /dev/zero never ends, and a named pipe with no writer would block the run
// forever: each is refused with a message saying what it is.

#include <cstdint>
#include <string>
#include <sys/types.h>

class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile& operator=(InputFile&&) = delete;

    const std::string& path() const { return filePath; }
    bool isOpen() const { return fd >= 0; }
    // For a path that names something other than a file to read: what it
    // is, e.g. "it is a folder, not a file". Empty when the file opened, and
    // when it is absent or not readable (the caller's "cannot open" case).
    const std::string& refusal() const { return refused; }
    // Ends the run with "Error in `path': <refusal>" when there is one.
    void stopIfRefused() const;
    // Opens `path', or ends the run: with its refusal, or else with the
    // reader's own `cannotOpen' message.
    static InputFile openOrStop(const std::string& path, const std::string& cannotOpen);

    bool isPipe() const { return pipe; }
    // Bytes of a regular file when opened; 0 for a pipe.
    uint64_t size() const { return fileSize; }
    // Reads up to n bytes; 0 at the end, -1 on a read error.
    ssize_t read(char* into, size_t n);

private:
    void openPipe();

    std::string filePath;
    int fd = -1;
    bool pipe = false;
    uint64_t fileSize = 0;
    std::string refused;
    int probed = -1;  // a byte taken from a pipe to see that it has a writer
};
