#pragma once
// Line reader of the incremental state files. Each record is one line; the
// fields are read with a cursor that, like stream extraction, stops a number
// at the first character that cannot continue it, so "(3 4 0)H" reads as
// '(' 3 4 0 ')' 'H'. Any fault ends the run with the file and the line.

#include <cstdint>
#include <istream>
#include <string>

#include "Tarvo.h"

class StateFileReader {
public:
    StateFileReader(std::istream& in, const std::string& path) : in(in), path(path) {}

    // Moves to the next line that is not blank; the end of the file where
    // `what' was expected is an error.
    void requireLine(const std::string& what);
    // After the last record: only blank lines may follow.
    void expectFileEnd();
    // A line holding one unsigned count and nothing else.
    uint32_t readCountLine(const std::string& what);

    uint64_t readUnsigned(const char* what, uint64_t maxValue);
    // A finite number that fits a float and is not negative.
    double readReal(const char* what);
    // The next non-blank character of the line.
    char readChar(const char* what);
    void expectChar(char expected, const char* what);
    void expectLineEnd();

    unsigned lineNumber() const { return line; }
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failAtLine(unsigned atLine, const std::string& what) const;

private:
    bool nextLine();  // false at the end of the file
    void skipBlanks();

    std::istream& in;
    std::string path;
    std::string text;  // the current line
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
