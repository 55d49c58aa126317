// Output files written to a temporary name and renamed once complete, and
// the in-memory text chunks the writers fill them from.

#include "io/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>

namespace {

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
    if (!file) return;
    buffer.resize(size_t(1) << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
}

OutputFile::~OutputFile() {
    if (!file) return;
    std::fclose(file);
    if (writtenName != name) std::remove(writtenName.c_str());
}

void OutputFile::write(std::string_view text) {
    if (file && !text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size())
        failed = true;
}

bool OutputFile::finish() {
    if (!file) return false;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    const bool ok = !failed && closed;
    if (writtenName == name) return ok;
    if (ok && std::rename(writtenName.c_str(), name.c_str()) == 0) return true;
    std::remove(writtenName.c_str());
    return false;
}

TextChunks& TextChunks::operator<<(uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
    return *this;
}
