#pragma once
// Line reader of the incremental state files. Each record is one line; the
// fields are read with a cursor that, like stream extraction, stops a number
// at the first character that cannot continue it, so "(3 4 0)H" reads as
// '(' 3 4 0 ')' 'H'. Any fault ends the run with the file and the line.
// Lines come from the Bookshelf tokenizer, which bounds their length.

#include <cstdint>
#include <string>
#include <string_view>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"

class StateFileReader {
public:
    explicit StateFileReader(InputFile&& file) : in(std::move(file)) {}

    // The texts naming what is read come from `describe()`, called only to
    // build an error message: readers name every record without building a
    // string per line.

    // Moves to the next line that is not blank; the end of the file is an error.
    template <typename Describe>
    void requireLine(const Describe& describe) {
        if (!nextLine()) failEnd(describe());
    }
    // After the last record: only blank lines may follow.
    void expectFileEnd();
    // A line holding one unsigned count and nothing else.
    template <typename Describe>
    uint32_t readCountLine(const Describe& describe) {
        requireLine(describe);
        const uint32_t count = uint32_t(readUnsigned(describe, maxCount));
        expectLineEnd();
        return count;
    }

    template <typename Describe>
    uint64_t readUnsigned(const Describe& describe, uint64_t maxValue) {
        uint64_t value = 0;
        const NumberStatus status = parseUnsigned(value, maxValue);
        if (status != NumberStatus::ok) failUnsigned(status, describe(), maxValue);
        return value;
    }
    uint64_t readUnsigned(const char* what, uint64_t maxValue) {
        return readUnsigned([what] { return std::string(what); }, maxValue);
    }
    // A finite number that fits a float and is not negative.
    double readReal(const char* what);
    // The next non-blank character of the line.
    char readChar(const char* what);
    void expectChar(char expected, const char* what);
    void expectLineEnd();

    static constexpr uint64_t maxCount = 0xFFFFFFFFu;
    unsigned lineNumber() const { return line; }
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failAtLine(unsigned atLine, const std::string& what) const;

private:
    enum class NumberStatus { ok, missing, outOfRange };
    bool nextLine();  // false at the end of the file
    void skipBlanks();
    NumberStatus parseUnsigned(uint64_t& value, uint64_t maxValue);
    [[noreturn]] void failEnd(const std::string& what) const;
    [[noreturn]] void failUnsigned(NumberStatus status, const std::string& what,
                                   uint64_t maxValue) const;

    BookshelfReader in;
    std::string_view text;  // the current line, valid until the next is read
    size_t pos = 0;
    unsigned line = 0;
};

// A segment's position as a state file writes it: its edge's first tile.
struct StateSegment {
    char letter;
    Point p;
};
// Reads "(x y z)" and the letter of a segment.
StateSegment readStateSegment(StateFileReader& in);
// The routing edge a segment names in the router's grid kind; noId for a via
// of a two-dimensional grid, which has none. A letter other than H, V or v,
// a position outside the grid or one without such an edge ends the run.
IdType stateSegmentEdge(const Tarvo& router, StateFileReader& in, const StateSegment& s);
