/*
 * Parses state files one line at a time through a cursor: nextLine loads a line into `text' and
 * resets `pos', and the field readers skip blanks, take their field and move `pos' past it. A
 * caller therefore requires a line, reads its fields in order, and ends with expectLineEnd. Faults
 * all go through failAtLine, which reports the path and line and does not return. For route
 * segments, readStateSegment handles only the syntax; stateSegmentEdge then checks the result
 * against the router's grid and turns it into an edge id.
 */
#include "io/state_file_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Carriage return counts as blank, so one left at the end of a line neither makes an empty line
// look filled nor trips expectLineEnd.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool StateFileReader::nextLine() {
    while (!in.atEnd()) {
        text = in.restOfLine();
        // Counted before the blank test, so that skipped lines still advance the number shown in
        // messages.
        ++line;
        pos = 0;
        skipBlanks();
        if (pos < text.size()) return true;
    }
    // Later reads then find an empty line instead of the last record. `line' keeps the count of
    // lines read, which failEnd builds on.
    text = {};
    pos = 0;
    return false;
}

void StateFileReader::skipBlanks() {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
}

void StateFileReader::expectFileEnd() {
    if (nextLine()) fail("unexpected text after the last record");
}

// Named by the line that is missing, as the Bookshelf readers do.
void StateFileReader::failEnd(const std::string& what) const {
    failAtLine(line + 1, "the file ends where " + what + " was expected");
}

// A sign is not accepted, so `-3' counts as missing, not as out of range.
StateFileReader::NumberStatus StateFileReader::parseUnsigned(uint64_t& value, uint64_t maxValue) {
    skipBlanks();
    const char* first = text.data() + pos;
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    if (result.ptr == first) return NumberStatus::missing;
    pos = size_t(result.ptr - text.data());
    // On overflow from_chars leaves `value' untouched, so the error code must be tested too. With
    // a limit of 65535, 70000 parses but fails the second test.
    if (result.ec == std::errc::result_out_of_range || value > maxValue)
        return NumberStatus::outOfRange;
    return NumberStatus::ok;
}

void StateFileReader::failUnsigned(NumberStatus status, const std::string& what,
                                   uint64_t maxValue) const {
    if (status == NumberStatus::missing) fail("expected " + what + " (an unsigned integer)");
    fail(what + " is out of range (at most " + std::to_string(maxValue) + ")");
}

double StateFileReader::readReal(const char* what) {
    skipBlanks();
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    // from_chars also accepts `inf' and `nan', which the isfinite test turns away.
    if (result.ptr == first || result.ec != std::errc() || !std::isfinite(value))
        fail(std::string("expected ") + what + " (a number)");
    // 1e39 is a valid double but beyond the largest float, about 3.4e38, so it is refused here.
    if (value < 0.0 || value > std::numeric_limits<float>::max())
        fail(std::string(what) + " is out of range (a number from 0 to " +
             std::to_string(std::numeric_limits<float>::max()) + ")");
    pos = size_t(result.ptr - text.data());
    return value;
}

char StateFileReader::readChar(const char* what) {
    skipBlanks();
    if (pos == text.size()) fail(std::string("the line ends where ") + what + " was expected");
    // Takes one character only; in `HV' the V stays for the next read or for expectLineEnd.
    return text[pos++];
}

void StateFileReader::expectChar(char expected, const char* what) {
    const char c = readChar(what);
    if (c != expected)
        fail(std::string("expected ") + what + " `" + expected + "' but got `" + c + "'");
}

void StateFileReader::expectLineEnd() {
    skipBlanks();
    if (pos < text.size()) fail("unexpected text " + quoted(text.substr(pos)) + " at the end of the line");
}

void StateFileReader::fail(const std::string& what) const { failAtLine(line, what); }

void StateFileReader::failAtLine(unsigned atLine, const std::string& what) const {
    inputErrorAtLine(in.path(), atLine, what);
}

StateSegment readStateSegment(StateFileReader& in) {
    // Bounding each number by CoordType's maximum keeps the casts below from cutting off high
    // bits. Grid limits and the letter are left to stateSegmentEdge.
    const CoordType maxCoord = std::numeric_limits<CoordType>::max();
    StateSegment s;
    in.expectChar('(', "the opening parenthesis");
    s.p.x = CoordType(in.readUnsigned("the column", maxCoord));
    s.p.y = CoordType(in.readUnsigned("the row", maxCoord));
    s.p.z = CoordType(in.readUnsigned("the layer", maxCoord));
    in.expectChar(')', "the closing parenthesis");
    s.letter = in.readChar("the edge letter");
    return s;
}

IdType stateSegmentEdge(const Tarvo& router, StateFileReader& in, const StateSegment& s) {
    const TarvoParams& params = router.params;
    const Point& p = s.p;
    // Must come first: the code below treats any letter other than H and V as a via.
    if (s.letter != 'H' && s.letter != 'V' && s.letter != 'v')
        in.fail(std::string("unknown edge letter `") + s.letter + "' (H, V or v expected)");
    if (p.x >= router.xTiles || p.y >= router.yTiles)
        in.fail("gcell (" + std::to_string(p.x) + " " + std::to_string(p.y) +
                ") is outside the " + std::to_string(router.xTiles) + " x " +
                std::to_string(router.yTiles) + " grid");
    // Needed only in 3-d, where the file's layer indexes the tiles directly; the flattened grids
    // replace it below.
    if (params.threeD && p.z >= router.tiles.size())
        in.fail("layer " + std::to_string(p.z) + " is outside the " +
                std::to_string(router.tiles.size()) + " layers of the grid");
    // A valid outcome, not an error, so callers must handle noId before using the result as an
    // index.
    if (s.letter == 'v' && params.twoD) return noId;

    // The flattened grids keep one layer per direction: two dimensions one
    // for all, two and a half horizontal wires and vias on 0, vertical on 1.
    IdType z = p.z;
    // In 2.5-d, a V on layer 3 is looked up on layer 1, and an H or v there on layer 0.
    if (!params.threeD) z = (s.letter == 'V' && params.twoPointFiveD) ? 1 : 0;
    const Tile& tile = router.tiles[z][p.y][p.x];
    const IdType edgeId = s.letter == 'H' ? tile.incX : s.letter == 'V' ? tile.incY : tile.incZ;
    // The message gives the layer as the file wrote it, not the flattened z.
    if (edgeId == noId || edgeId >= router.edges.size())
        in.fail(std::string("the grid has no ") +
                (s.letter == 'H' ? "horizontal edge" : s.letter == 'V' ? "vertical edge" : "via") +
                " at (" + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                std::to_string(p.z) + ")");
    return edgeId;
}
