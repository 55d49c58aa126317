/*
 * Turns a text file into tokens, lines and checked numbers, stopping with the file and line when
 * the input is malformed. The unread bytes are those from pos to end in one buffer, and refill()
 * slides them to the front before reading more. A returned string_view points into that buffer, so
 * it must be used or copied before the next call that reads. Two line numbers are kept: the
 * current one, for a file or line that ends too early, and that of the last token, for a token
 * with a wrong value.
 */
#include "core/fatal_error.h"
#include "io/bookshelf_reader.h"
#include "io/shared_input_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

const size_t blockSize = 1 << 20;

// One load per character in the scanning loops.
constexpr std::array<bool, 256> spaceTable = [] {
    // The table is indexed through unsigned char because a plain char may be negative for bytes
    // above 127.
    std::array<bool, 256> table{};
    for (const char c : {' ', '\n', '\t', '\r', '\v', '\f'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();
inline bool isSpace(char c) { return spaceTable[static_cast<unsigned char>(c)]; }
// The newline is left out so that a caller can stop at the line end; the int parameter lets EOF
// pass through as a non-blank.
inline bool isLineBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The numbers of a design are mostly whole or with a few decimals: up to 15
// digits, with a point or without, are read as an integer that a double
// holds exactly and one exact power of ten, whose quotient is the correctly
// rounded value the general conversion would give. False for anything else.
bool plainDecimal(const char* first, const char* last, double& value) {
    const bool negative = first != last && *first == '-';
    first += negative;
    // Sixteen characters leave room for 15 digits and a point; the sign is already skipped.
    if (first == last || last - first > 16) return false;
    uint64_t digits = 0;
    int count = 0, decimals = -1;
    for (const char* p = first; p != last; ++p) {
        // A second point fails this test and is then refused as a non-digit.
        if (*p == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (*p < '0' || *p > '9') return false;
        digits = digits * 10 + uint64_t(*p - '0');
        ++count;
        if (decimals >= 0) ++decimals;
    }
    // Refuses a lone point as well as 16 digits without a point, which the length test lets
    // through.
    if (count == 0 || count > 15) return false;
    static const double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // For -12.50, digits is 1250 and decimals is 2, so 1250 / 100 gives 12.5, negated below.
    const double magnitude = double(digits) / powersOfTen[decimals < 0 ? 0 : decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

std::string quoted(std::string_view name) {
    std::string s = "`";
    s.append(name.data(), name.size());
    return s + "'";
}

BookshelfReader::BookshelfReader(const std::string& path, bool announce)
    : BookshelfReader(InputFile::openOrStop(path, "Could not open `" + path + "' for reading.")) {
    if (announce) std::cout << "Reading from `" << path << "' ..." << std::endl;
}

BookshelfReader::BookshelfReader(InputFile&& opened) : file(std::move(opened)) {
    // A small file needs no full block: the memory would only be cleared.
    const uint64_t size = file.isPipe() ? blockSize : file.size() + 1;
    // The extra byte leaves room for the read that finds the file end, so a whole file in the
    // buffer does not force a doubling. A 100-byte file gets 4096 bytes, a 10000-byte file 10001,
    // and a large file or a pipe one full block.
    buf.resize(size_t(std::min<uint64_t>(blockSize, std::max<uint64_t>(size, 4096))));
}

// Returns true only when bytes were added. It may move or reallocate the buffer, so callers keep
// lengths counted from pos across a call, not pointers.
bool BookshelfReader::refill() {
    if (atFileEnd) return false;
    if (pos > 0) {
        std::memmove(buf.data(), buf.data() + pos, end - pos);
        end -= pos;
        pos = 0;
    }
    if (end == buf.size()) {  // the line being read fills the buffer
        if (buf.size() >= maxLineLength)
            failAtLine(line, "the line reaches the limit of " + std::to_string(maxLineLength) +
                                 " characters");
        buf.resize(buf.size() * 2);
    }
    const ssize_t n = file.read(buf.data() + end, buf.size() - end);
    if (n < 0) inputError(path(), "the file could not be read");
    if (n == 0) {
        // Remembered so that later calls return at once without reading again.
        atFileEnd = true;
        return false;
    }
    end += size_t(n);
    bytesRead += uint64_t(n);
    return true;
}

// Looks without consuming. The byte is returned as unsigned, so that no character can equal the
// negative EOF.
int BookshelfReader::peek() {
    if (pos == end && !refill()) return EOF;
    return static_cast<unsigned char>(buf[pos]);
}

void BookshelfReader::skipBlanks() {
    do {
        for (; pos < end; ++pos) {
            const char c = buf[pos];
            // Newlines passed here are counted here, which keeps the line right for the token that
            // follows.
            if (c == '\n')
                ++line;
            else if (!isSpace(c))
                return;
        }
    } while (refill());
}

// An empty result means the end of the file, since blanks are skipped first.
std::string_view BookshelfReader::nextToken() {
    skipBlanks();
    lastTokenLine = line;
    size_t len = 0;
    // A token cut off by the buffer's end is continued after a refill; the view is formed only
    // once the token is complete and no longer moves.
    for (;;) {
        while (pos + len < end && !isSpace(buf[pos + len])) ++len;
        if (pos + len < end || !refill()) break;
    }
    std::string_view token(buf.data() + pos, len);
    pos += len;
    return token;
}

// The newline is consumed and counted but not returned; a carriage return before it stays in the
// text.
std::string_view BookshelfReader::restOfLine() {
    lastTokenLine = line;
    size_t len = 0;
    for (;;) {
        while (pos + len < end && buf[pos + len] != '\n') ++len;
        if (pos + len < end || !refill()) break;
    }
    std::string_view text(buf.data() + pos, len);
    pos += len;
    if (pos < end) {  // the line end
        ++pos;
        ++line;
    }
    return text;
}

std::string_view BookshelfReader::nextTokenOnLine(const char* what) {
    // Blanks are skipped here first because nextToken() alone would cross the line end and take a
    // value from the next line.
    int c;
    while (isLineBlank(c = peek())) ++pos;
    if (c == '\n' || c == EOF) failAtLine(line, std::string("the line ends where ") + what + " was expected");
    return nextToken();
}

void BookshelfReader::skipLine() { restOfLine(); }

void BookshelfReader::skipCommentLines() {
    while (peek() == '#') skipLine();
}

// Only the character at the current position decides, so a line that starts with a space ends the
// skipping even if it is otherwise empty.
void BookshelfReader::skipCommentAndEmptyLines() {
    for (int c = peek(); c == '#' || c == '\n'; c = peek()) skipLine();
}

void BookshelfReader::skipLinesUntilLetter() {
    for (int c = peek(); c != EOF && !isLetter(c); c = peek()) skipLine();
}

// The message names the last token's line, so s1 should be the token just read.
void BookshelfReader::expect(std::string_view s1, const char* s2) {
    if (s1 == s2) return;
    tarvo::fatalError("Parsing error. Expected `" + std::string(s2) + "' but got `" +
                      std::string(s1) + "' instead\n  in `" + path() + "', line " +
                      std::to_string(lastTokenLine));
}

// Reads a name and the separate token after it: with `NumNets : 5', the next read returns 5.
void BookshelfReader::keyword(const char* expected) {
    expect(nextToken(), expected);
    skipSeparator();
}

void BookshelfReader::skipSeparator() { requireToken("a separator"); }

std::string_view BookshelfReader::requireToken(const char* what) {
    std::string_view token = nextToken();
    if (token.empty()) failEnd(what);
    return token;
}

uint64_t BookshelfReader::parseUnsigned(const char* what, uint64_t maxValue) {
    const std::string_view token = requireToken(what);
    // The failure callback makes the shared number check report this reader's path and the token's
    // line.
    return unsignedToken(token, what, maxValue, [&](const std::string& message) { fail(message); });
}

uint32_t BookshelfReader::readUnsigned(const char* what) {
    return static_cast<uint32_t>(parseUnsigned(what, std::numeric_limits<uint32_t>::max()));
}

uint16_t BookshelfReader::readUnsigned16(const char* what) {
    return static_cast<uint16_t>(parseUnsigned(what, std::numeric_limits<uint16_t>::max()));
}

double BookshelfReader::parseReal(std::string_view token, const char* what) const {
    const char* first = token.data();
    const char* last = first + token.size();
    // std::from_chars does not accept a leading plus sign.
    if (first != last && *first == '+') ++first;
    double value = 0.0;
    if (plainDecimal(first, last, value)) return value;
    const auto result = std::from_chars(first, last, value);
    // Comparing the end pointer refuses trailing characters, as in `12abc'; the finite test
    // refuses `inf' and `nan', which from_chars accepts.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        fail(std::string("expected ") + what + " (a number) but got " + quoted(token));
    return value;
}

double BookshelfReader::readReal(const char* what) { return parseReal(requireToken(what), what); }

double BookshelfReader::readCoordinate(const char* what) {
    const std::string_view token = requireToken(what);
    const double value = parseReal(token, what);
    // The bound is 2^31 and is itself refused, with either sign.
    if (std::fabs(value) >= 2147483648.0)
        fail(std::string(what) + " " + quoted(token) + " is outside the 32-bit coordinate range");
    return value;
}

// Takes a single character, not a token: from `FS' it returns F and leaves S to be read next.
char BookshelfReader::readLetter(const char* what) {
    skipBlanks();
    if (pos == end) failEnd(what);
    lastTokenLine = line;
    return buf[pos++];
}

// Limits a count stated in the file to what its remaining bytes can hold, so that a wrong count
// cannot reserve huge memory. With 5000 bytes left and records of at least 10, a count of 1000000
// gives 501. minRecordBytes must not be zero.
size_t BookshelfReader::reserveBound(uint64_t count, size_t minRecordBytes) const {
    // A pipe's size is unknown: its records grow the vector as they come.
    const uint64_t fileSize = file.isPipe() ? 0 : file.size();
    // Bytes still waiting in the buffer were read from the file but not yet consumed.
    const uint64_t consumed = bytesRead - (end - pos);
    const uint64_t left = fileSize > consumed ? fileSize - consumed : 0;
    return static_cast<size_t>(std::min(count, left / minRecordBytes + 1));
}

// On false, fail() names the line of the first leftover text.
bool BookshelfReader::onlyCommentsRemain() {
    for (;;) {
        skipBlanks();
        lastTokenLine = line;  // where anything left over starts
        if (peek() != '#') return peek() == EOF;
        skipLine();
    }
}

// Uses the current line, where the file ends, because the last token may stand on an earlier one.
void BookshelfReader::failShort(uint64_t done, uint64_t total, const char* records) const {
    failAtLine(line, "the file ends after " + std::to_string(done) + " of " + std::to_string(total) +
                         " " + records);
}

void BookshelfReader::fail(const std::string& what) const { failAtLine(lastTokenLine, what); }

void BookshelfReader::failAtLine(unsigned atLine, const std::string& what) const {
    inputErrorAtLine(path(), atLine, what);
}

void BookshelfReader::failEnd(const char* what) const {
    failAtLine(line, std::string("the file ends where ") + what + " was expected");
}
