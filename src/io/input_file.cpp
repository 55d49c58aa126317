#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fatal_error.h"

namespace {

// What a path that is neither a regular file nor a pipe is, for the refusal.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISCHR(mode)) return "it is a character device, not a file";
    if (S_ISBLK(mode)) return "it is a block device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

}  // namespace

InputFile::InputFile(const std::string& path) : filePath(path) {
    // Looked at before opening: opening a device may already do something.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return;
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        refused = kindOf(info.st_mode);
        return;
    }
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    // The path may have changed between the two looks.
    const bool examined = fstat(fd, &info) == 0;
    if (!examined || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
        if (examined) refused = kindOf(info.st_mode);
        close(fd);
        fd = -1;
        return;
    }
    pipe = S_ISFIFO(info.st_mode);
    if (pipe)
        openPipe();
    else
        fileSize = static_cast<uint64_t>(info.st_size);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// Opened without waiting, a pipe reads at once: the end when no writer has
// it open (nothing will ever come), no data yet when one has.
void InputFile::openPipe() {
    char byte;
    ssize_t n;
    do n = ::read(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1) {
        probed = static_cast<unsigned char>(byte);
    } else if (n == 0) {
        refused = "it is a pipe with no writer and no data";
        close(fd);
        fd = -1;
    } else if (errno != EAGAIN) {
        close(fd);
        fd = -1;
    }
}

InputFile::InputFile(InputFile&& other) noexcept
    : filePath(std::move(other.filePath)),
      fd(other.fd),
      pipe(other.pipe),
      fileSize(other.fileSize),
      refused(std::move(other.refused)),
      probed(other.probed) {
    other.fd = -1;
}

InputFile::~InputFile() {
    if (fd >= 0) close(fd);
}

void InputFile::stopIfRefused() const {
    if (!refused.empty()) tarvo::inputError(filePath, refused);
}

ssize_t InputFile::read(char* into, size_t n) {
    if (n == 0) return 0;
    if (probed >= 0) {
        into[0] = static_cast<char>(probed);
        probed = -1;
        return 1;
    }
    ssize_t got;
    do got = ::read(fd, into, n);
    while (got < 0 && errno == EINTR);
    return got;
}

InputFile InputFile::openOrStop(const std::string& path, const std::string& cannotOpen) {
    InputFile file(path);
    if (!file.isOpen()) {
        file.stopIfRefused();
        tarvo::fatalError(cannotOpen);
    }
    return file;
}
