#pragma once
// Block-buffered tokenizer shared by the Bookshelf readers. It reads the file
// in large blocks, hands out tokens as views into its buffer (no allocation
// per token), tracks line numbers, and ends the run with a message naming the
// file and line on any malformed input, a line beyond maxLineLength included.

#include "core/fatal_error.h"
#include "core/memory.h"
#include "io/input_file.h"
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class BookshelfReader {
public:
    // Opens `path` and, unless told not to, announces it; an unopenable file
    // (or one that is no file to read) ends the run.
    explicit BookshelfReader(const std::string& path, bool announce = true);
    // Reads a file the caller opened; announces nothing.
    explicit BookshelfReader(InputFile&& file);
    // The longest line read, many times any name a design holds: beyond it a
    // file is taken for one that never ends (line ends missing), not for a
    // design, and is refused before it takes the memory of the machine.
    static const size_t maxLineLength = size_t(1) << 24;
    BookshelfReader(const BookshelfReader&) = delete;
    BookshelfReader& operator=(const BookshelfReader&) = delete;

    const std::string& path() const { return file.path(); }
    // Line of the last token read (1-based).
    unsigned tokenLine() const { return lastTokenLine; }

    // Header and comment skipping.
    void skipLine();
    void skipCommentLines();          // lines starting with '#'
    void skipCommentAndEmptyLines();  // also lines that are empty
    void skipLinesUntilLetter();      // until a line starts with a letter, or the end

    // The next white-space-separated token; empty at the end of the file. The
    // view stays valid until the next read.
    std::string_view nextToken();
    // The rest of the current line (without its line end), consumed with it;
    // at the start of a line, the whole line.
    std::string_view restOfLine();
    // Like nextToken, but the token must start on the current line.
    std::string_view nextTokenOnLine(const char* what);

    // Reads a keyword and checks it, then reads and ignores the separator.
    void keyword(const char* expected);
    void expect(std::string_view s1, const char* s2);
    void skipSeparator();

    // A token that must be present: the end of the file is an error.
    std::string_view requireToken(const char* what);
    uint32_t readUnsigned(const char* what);
    uint16_t readUnsigned16(const char* what);
    double readReal(const char* what);
    // A position or offset in die units; must fit 32-bit coordinates.
    double readCoordinate(const char* what);
    // The next non-blank character.
    char readLetter(const char* what);

    // A reservation that a lying count cannot blow up: `count', but no more
    // records than the rest of the file can hold at `minRecordBytes' each.
    // Records beyond it (from a file whose size is unknown) grow the vector.
    size_t reserveBound(uint64_t count, size_t minRecordBytes) const;

    bool atEnd() { return peek() == EOF; }
    // True when nothing but white space and '#' lines is left.
    bool onlyCommentsRemain();

    // Ends the run: prints the message with the file and the last token's line.
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failAtLine(unsigned atLine, const std::string& what) const;
    // The file ended after `done' of `total' records.
    [[noreturn]] void failShort(uint64_t done, uint64_t total, const char* records) const;

private:
    bool refill();  // compacts the buffer and reads the next block
    int peek();     // next character or EOF
    void skipBlanks();
    uint64_t parseUnsigned(const char* what, uint64_t maxValue);
    double parseReal(std::string_view token, const char* what) const;
    [[noreturn]] void failEnd(const char* what) const;

    InputFile file;
    std::vector<char> buf;
    size_t pos = 0, end = 0;
    bool atFileEnd = false;
    uint64_t bytesRead = 0;
    unsigned line = 1;
    unsigned lastTokenLine = 1;
};

// Reserves room for a large vector of records (`count` in all).
template <typename T>
void reserveRecords(std::vector<T>& records, size_t count) {
    reserveOnHugePages(records, count);
}


// Messages for input errors that are not tied to one reader position.
using tarvo::inputError;
using tarvo::inputErrorAtLine;
// Quotes a name for a message: `name'.
std::string quoted(std::string_view name);
