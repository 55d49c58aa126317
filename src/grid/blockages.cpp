// Blockages: every placed object that blocks routing on some layers marks the
// gcell boundary pieces it covers on the real grid, unit by unit, so that the
// free length of each piece is what no blockage covers.

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "Tarvo.h"

// Counters of the summary printed after all blockages are in.
struct Tarvo::BlockageTally {
    uint32_t numBlockages = 0, numRect = 0, numNonRect = 0;
    uint32_t cases[4] = {0, 0, 0, 0};
    uint64_t allEdgesTouched = 0;  // with repetitions
    std::vector<bool> touched;     // per real edge: touched at least once

    void touch(IdType realEdgeId) {
        ++allEdgesTouched;
        touched[realEdgeId] = true;
    }
};

namespace {

// Die position of vertical gcell line c (horizontal line r), kept in 64 bits
// because the spare corner column may lie past the 32-bit die range.
uint64_t lineX(const Tarvo& r, IdType c) { return r.minX + uint64_t(c) * r.tileWidth; }
uint64_t lineY(const Tarvo& r, IdType row) { return r.minY + uint64_t(row) * r.tileHeight; }

}  // namespace

void Tarvo::addBlockagesReal() {
    BlockageTally tally;
    tally.touched.assign(realedges.size(), false);
    for (const Node& node : nodes) {
        if (node.blockedLayers.empty()) continue;
        ++tally.numBlockages;
        // A non-rectangular node blocks with its pieces, not its outline.
        size_t first = 0;
        if (node.shapes.size() == 1) {
            ++tally.numRect;
        } else {
            ++tally.numNonRect;
            first = 1;
        }
        for (size_t s = first; s < node.shapes.size(); ++s)
            for (uint32_t z : node.blockedLayers) addBlockageShapeReal(node.shapes[s], z, tally);
    }

    IdType distinct = 0, numTouchedEdges = 0;
    for (IdType e = 0; e < tally.touched.size(); ++e) {
        if (!tally.touched[e]) continue;
        ++distinct;
        if (realedgeCaps[e] > 0) ++numTouchedEdges;
    }
    std::cout << "Case 0 (fully contained within one gcell): " << tally.cases[0] << std::endl;
    std::cout << "Case 1 (spans within one y-span of gcell): " << tally.cases[1] << std::endl;
    std::cout << "Case 2 (spans within one x-span of gcell): " << tally.cases[2] << std::endl;
    std::cout << "Case 3 (spans multiple gcells): " << tally.cases[3] << std::endl;
    std::cout << "number of edges touched (total): " << numTouchedEdges << " (" << distinct << ")"
              << " -- non-unique: " << tally.allEdgesTouched << std::endl;
    std::cout << "Total number of blockages     : " << tally.numBlockages << std::endl;
    std::cout << "  Total number of rectangular : " << tally.numRect << std::endl;
    std::cout << "  Total number of non-rect    : " << tally.numNonRect << std::endl;
}

// Marks the closed rectangle of one shape on layer z. Parts of the shape off
// the grid are cut away (left of or below the origin, or past the spare corner
// column and row); a shape wholly off the grid blocks nothing and is not
// classified.
void Tarvo::addBlockageShapeReal(const Shape& shape, IdType z, BlockageTally& tally) {
    TARVO_ASSERT(z < numLayers);
    const int64_t xLimit = int64_t(std::min<uint64_t>(lineX(*this, xTiles + 1) - 1, UINT32_MAX));
    const int64_t yLimit = int64_t(std::min<uint64_t>(lineY(*this, yTiles + 1) - 1, UINT32_MAX));
    // Clamped before truncation (toward zero) so that no value leaves int64.
    const int64_t left = int64_t(std::clamp(shape.lowerLeftX, double(minX), double(xLimit + 1)));
    const int64_t bottom = int64_t(std::clamp(shape.lowerLeftY, double(minY), double(yLimit + 1)));
    const int64_t right =
        int64_t(std::clamp(shape.lowerLeftX + shape.width, double(minX) - 1, double(xLimit)));
    const int64_t top =
        int64_t(std::clamp(shape.lowerLeftY + shape.height, double(minY) - 1, double(yLimit)));
    if (left > right || bottom > top) return;

    struct { LenType x, y; } lowerLeft = {LenType(left), LenType(bottom)};
    const LenType X0 = lowerLeft.x, Y0 = lowerLeft.y, X1 = LenType(right), Y1 = LenType(top);
    const Point ll(absValToX(lowerLeft.x), absValToY(lowerLeft.y), CoordType(z));
    const Point ur(absValToX(X1), absValToY(Y1), CoordType(z));
    TARVO_ASSERT(lowerLeft.x >= xToAbsVal(ll.x));
    TARVO_ASSERT(lowerLeft.y >= yToAbsVal(ll.y));

    // Lines are covered from the gcell's own line when the shape starts on it.
    const IdType firstHLine = (Y0 == lineY(*this, ll.y)) ? ll.y : ll.y + 1;
    const IdType firstVLine = (X0 == lineX(*this, ll.x)) ? ll.x : ll.x + 1;

    if (ll.x == ur.x && ll.y == ur.y) {
        ++tally.cases[0];
    } else if (ll.y == ur.y || (ur.y == ll.y + 1 && Y1 == lineY(*this, ur.y))) {
        ++tally.cases[1];
    } else if (ll.x == ur.x || (ur.x == ll.x + 1 && X1 == lineX(*this, ur.x))) {
        ++tally.cases[2];
        std::cout << "case 2: x spans within one gcell" << std::endl;
        std::cerr << "indexStartEdge to indexStopEdge: " << firstHLine << " --> " << ur.y + 1
                  << std::endl;
    } else {
        ++tally.cases[3];
    }

    for (IdType line = firstHLine; line <= ur.y; ++line)
        blockHorizontalLineReal(z, line, ll, ur, X0, X1, tally);
    for (IdType line = firstVLine; line <= ur.x; ++line)
        blockVerticalLineReal(z, line, ll, ur, Y0, Y1, tally);
}

// Horizontal gcell line `line`, columns ll.x..ur.x, over [X0, X1].
void Tarvo::blockHorizontalLineReal(IdType z, IdType line, const Point& ll, const Point& ur,
                                    LenType X0, LenType X1, BlockageTally& tally) {
    for (IdType c = ll.x; c <= ur.x; ++c) {
        const IdType theHEdge = realtiles[z][line][c].incX;
        const uint64_t start = lineX(*this, c);
        const uint64_t indexStart = std::max<uint64_t>(X0, start) - start;
        const uint64_t indexStop = std::min<uint64_t>(X1, lineX(*this, c + 1)) - start;
        TARVO_ASSERT(indexStart <= indexStop);
        TARVO_ASSERT(indexStop <= tileWidth);
        if (theHEdge == noId || realedgeCaps[theHEdge] == 0 || indexStart == indexStop) continue;
        tally.touch(theHEdge);
        TARVO_ASSERT(realedgeCaps[theHEdge] > 0);
        blockRealUnits(theHEdge, LenType(indexStart), LenType(indexStop));
    }
}

// Vertical gcell line `line`, rows ll.y..ur.y, over [Y0, Y1].
void Tarvo::blockVerticalLineReal(IdType z, IdType line, const Point& ll, const Point& ur,
                                  LenType Y0, LenType Y1, BlockageTally& tally) {
    for (IdType r = ll.y; r <= ur.y; ++r) {
        const IdType theVEdge = realtiles[z][r][line].incY;
        const uint64_t start = lineY(*this, r);
        const uint64_t indexStart = std::max<uint64_t>(Y0, start) - start;
        const uint64_t indexStop = std::min<uint64_t>(Y1, lineY(*this, r + 1)) - start;
        TARVO_ASSERT(indexStart <= indexStop);
        TARVO_ASSERT(indexStop <= tileHeight);
        if (theVEdge == noId || realedgeCaps[theVEdge] == 0 || indexStart == indexStop) continue;
        tally.touch(theVEdge);
        TARVO_ASSERT(realedgeCaps[theVEdge] > 0);
        blockRealUnits(theVEdge, LenType(indexStart), LenType(indexStop));
    }
}
