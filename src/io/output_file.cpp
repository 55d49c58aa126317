// Output files written to a temporary name and renamed once complete, and
// the in-memory text chunks the writers fill them from.

#include "io/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

std::vector<std::string> failedOutputs;

// Regular files (and names not yet taken) are written beside and renamed.
bool writeInPlace(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

OutputFile::OutputFile(const std::string& name) : name(name) {
    writtenName = writeInPlace(name) ? name : name + ".tarvo-" + std::to_string(getpid());
    file = std::fopen(writtenName.c_str(), "w");
    if (!file && writtenName != name) {
        // A folder that takes no new file may still hold a writable one.
        writtenName = name;
        file = std::fopen(name.c_str(), "w");
    }
    if (!file) {
        noteFailure(errno);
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
    std::cout << "Could not write `" << name << "': " << std::strerror(firstError) << "."
              << std::endl;
}

void OutputFile::noteFailure(int error) {
    firstError = error ? error : EIO;
    failedOutputs.push_back("`" + name + "': " + std::strerror(firstError));
}

const std::vector<std::string>& OutputFile::failures() { return failedOutputs; }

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
