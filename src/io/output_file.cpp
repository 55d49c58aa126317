// Output files written to a temporary name and renamed once complete, and
// the in-memory text chunks the writers fill them from.

#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

std::vector<std::string> failedOutputs;
unsigned temporaries = 0;  // temporary names taken by this process

// A short name in the folder of `name`: a name near the longest a folder
// takes leaves no room for a suffix.
std::string temporaryBeside(const std::string& name) {
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    return folder + ".tarvo-" + std::to_string(getpid()) + "-" + std::to_string(++temporaries) +
           ".tmp";
}

std::string reasonFor(int error) {
    // Opened without waiting, a pipe that no process reads fails at once.
    if (error == ENXIO) return "no process reads from it";
    return std::strerror(error ? error : EIO);
}

}  // namespace

// Regular files (and names not yet taken) are written beside and renamed.
// A device or a pipe holds nothing to replace and is written in place.
OutputFile::OutputFile(const std::string& name) : name(name) {
    struct stat info;
    int fd = -1;
    if (stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        writtenName = name;
        if (S_ISDIR(info.st_mode))
            errno = EISDIR;
        else
            fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } else {
        do {
            writtenName = temporaryBeside(name);
            fd = open(writtenName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EEXIST);
    }
    if (fd < 0) {
        noteFailure(errno);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = fdopen(fd, "w");
    if (!file) {
        const int error = errno;
        close(fd);
        if (writtenName != name) std::remove(writtenName.c_str());
        noteFailure(error);
        return;
    }
    buffer.resize(size_t(1) << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
}

OutputFile::~OutputFile() {
    if (!file) return;
    std::fclose(file);
    if (writtenName != name) std::remove(writtenName.c_str());
}

void OutputFile::write(std::string_view text) {
    if (file && !text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size() &&
        firstError == 0)
        firstError = errno ? errno : EIO;
}

bool OutputFile::finish() {
    if (!file) return false;
    if (std::fclose(file) != 0 && firstError == 0) firstError = errno ? errno : EIO;
    file = nullptr;
    if (firstError == 0 && writtenName != name && std::rename(writtenName.c_str(), name.c_str()) != 0)
        firstError = errno ? errno : EIO;
    if (firstError == 0) return true;
    if (writtenName != name) std::remove(writtenName.c_str());
    noteFailure(firstError);
    return false;
}

bool OutputFile::finishOrReport() {
    if (finish()) return true;
    reportFailure();
    return false;
}

void OutputFile::reportFailure() const {
    std::cout << "Could not write `" << name << "': " << reasonFor(firstError) << "." << std::endl;
}

void OutputFile::noteFailure(int error) {
    firstError = error ? error : EIO;
    failedOutputs.push_back("`" + name + "': " + reasonFor(firstError));
}

const std::vector<std::string>& OutputFile::failures() { return failedOutputs; }

void OutputFile::ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int OutputStreamBuffer::overflow(int c) {
    sync();
    if (c != traits_type::eof()) {
        *pptr() = char(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputStreamBuffer::sync() {
    out.write(std::string_view(pbase(), size_t(pptr() - pbase())));
    setp(buffer.data(), buffer.data() + buffer.size());
    return 0;
}

TextChunks& TextChunks::operator<<(uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
    return *this;
}
