#pragma once
// An output file written through one large buffer under a short temporary
// name in the folder of its real one, and renamed over it once complete: a
// run that stops half-way never leaves a truncated file under the real name,
// and a failed write (a full disk, a file-size limit) leaves the old file as
// it was and removes the temporary one. A name that exists and is not a
// regular file (a device, a pipe) is written in place; a pipe that no process
// reads fails at once instead of blocking. Every output that could not be
// written is remembered for the process, so that the run can end with a
// status saying so.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

class OutputFile {
public:
    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isOpen() const { return file != nullptr; }
    void write(std::string_view text);
    // Flushes, closes and moves the file to its real name; false when any
    // step (or an earlier write) failed, in which case the real name is left
    // as it was.
    bool finish();
    // finish(), and on failure prints "Could not write `name': reason.".
    bool finishOrReport();
    // Prints "Could not write `name': reason." for a failed finish().
    void reportFailure() const;

    // The outputs of this process that could not be opened or written, each
    // "`name': reason", in the order they failed.
    static const std::vector<std::string>& failures();

    // Called once at the start of a run: a write beyond the file-size limit
    // (an output or standard output redirected to a file) then fails with
    // EFBIG like any other write error, instead of ending the process with a
    // temporary file left behind.
    static void ignoreFileSizeSignal();

private:
    void noteFailure(int error);

    std::string name, writtenName;
    std::FILE* file = nullptr;
    std::vector<char> buffer;
    int firstError = 0;  // errno of the first failed step, 0 while all went well
};

// A standard output stream into an output file, for writers that format
// with <<; flushed into the file when destroyed.
class OutputStreamBuffer : public std::streambuf {
public:
    explicit OutputStreamBuffer(OutputFile& out) : out(out), buffer(size_t(1) << 16) {
        setp(buffer.data(), buffer.data() + buffer.size());
    }

protected:
    int overflow(int c) override;
    int sync() override;

private:
    OutputFile& out;
    std::vector<char> buffer;
};

class OutputStream : private OutputStreamBuffer, public std::ostream {
public:
    explicit OutputStream(OutputFile& out) : OutputStreamBuffer(out), std::ostream(this) {}
    ~OutputStream() override { flush(); }
};

// Text gathered in memory and handed to an output file in large pieces.
class TextChunks {
public:
    explicit TextChunks(OutputFile& out) : out(out) { text.reserve(chunkSize + 4096); }
    ~TextChunks() { flush(); }
    TextChunks(const TextChunks&) = delete;
    TextChunks& operator=(const TextChunks&) = delete;

    TextChunks& operator<<(char c) {
        text.push_back(c);
        return *this;
    }
    TextChunks& operator<<(std::string_view s) {
        text.append(s);
        return *this;
    }
    TextChunks& operator<<(uint64_t value);
    TextChunks& operator<<(uint32_t value) { return *this << uint64_t(value); }
    TextChunks& operator<<(uint16_t value) { return *this << uint64_t(value); }
    // Hands the text over once a chunk is full; called between records.
    void endRecord() {
        if (text.size() >= chunkSize) flush();
    }
    void flush() {
        out.write(text);
        text.clear();
    }

private:
    static const size_t chunkSize = size_t(1) << 20;
    OutputFile& out;
    std::string text;
};
