/*
 * Derives a die and a near-square grid of cells from a few counts, then prints the text files of
 * one design with fprintf. The constructor only computes the geometry; write() produces the files
 * one after another. Predicates on the node index decide what a node is, so the files agree on it
 * without a stored table. Random draws come from one shared state, so the order of calls inside
 * write() is part of what fixes the output.
 */
#pragma once
// Writes a synthetic placed Bookshelf design of a chosen size, for reading
// benchmarks: movable cells in rows, fixed terminals (some NI, some blocking),
// a few non-rectangular blocks, nets of degree 2 to 6 (4 pins on average)
// whose pins lie near each other, and a routing-resources file.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The counts nest: terminals are part of nodes, blockages may be at most the even-numbered half of
// the terminals, and nonRect at most blockages. File headers print these fields while the loops
// test each node, so the two agree only within those bounds.
struct DesignSize {
    uint32_t nodes = 1000000;
    uint32_t nets = 1000000;
    uint32_t terminals = 2000;   // the last nodes; every other one NI
    uint32_t blockages = 200;    // of the non-NI terminals
    uint32_t nonRect = 50;       // of the blockages
};

// A design of 3000 nodes for end-to-end tests, with a few terminals,
// blockages and non-rectangular blocks.
inline DesignSize smallDesign(uint32_t nets) {
    DesignSize size;
    size.nodes = 3000;
    size.nets = nets;
    size.terminals = 60;
    size.blockages = 10;
    size.nonRect = 4;
    return size;
}

class Generator {
public:
    Generator(const std::string& dir, const std::string& name, const DesignSize& size)
        : dir(dir), name(name), size(size) {
        const uint32_t movable = size.nodes - size.terminals;
        // Smallest perRow whose square holds all movable cells. smallDesign has 2940 of them: 54 *
        // 54 = 2916 is too few, so perRow is 55, and rounding 2940 / 55 up gives 54 rows.
        perRow = 1;
        while (perRow * perRow < movable) ++perRow;
        rowCount = (movable + perRow - 1) / perRow;
        // For smallDesign this gives 55 * 40 + 400 = 2600 wide and 54 * 100 + 400 = 5800 high.
        dieWidth = perRow * cellPitch + 2 * margin;
        dieHeight = rowCount * rowHeight + 2 * margin;
    }

    // Writes every file; returns the .aux path.
    std::string write() {
        // The nets and the solution placement both draw from state, so moving one before the other
        // changes both files. A second call on the same object continues the sequence and writes
        // different nets.
        writeAux();
        writeNodes();
        writeNets();
        writeWeights();
        writePlacement(name + ".pl", true);
        writePlacement(name + ".solution.pl", false);
        writeRows();
        writeShapes();
        writeRoute();
        return path(name + ".aux");
    }

    std::string solutionPath() const { return path(name + ".solution.pl"); }
    std::vector<std::string> files() const {
        std::vector<std::string> all;
        // Must match the files that write() creates, since callers get the list from here. The
        // .aux line leaves out .solution.pl, which solutionPath() supplies.
        for (const char* ext : {".aux", ".nodes", ".nets", ".wts", ".pl", ".solution.pl", ".scl",
                                ".shapes", ".route"})
            all.push_back(path(name + ext));
        return all;
    }

private:
    static const uint32_t cellPitch = 40, rowHeight = 100, margin = 200, tile = 400;

    std::string path(const std::string& file) const { return dir + "/" + file; }
    uint32_t movable() const { return size.nodes - size.terminals; }
    // Terminals are the last nodes; those at odd offsets from the first one are NI, which makes
    // terminals / 2 of them, the count writeRoute prints.
    bool isNI(uint32_t node) const { return node >= movable() && (node - movable()) % 2 == 1; }
    // Halving the even offset numbers the non-NI terminals 0, 1, 2 and so on, and the first
    // size.blockages of them block. With 10 blockages these are offsets 0, 2, up to 18.
    bool isBlockage(uint32_t node) const {
        return node >= movable() && !isNI(node) && (node - movable()) / 2 < size.blockages;
    }
    bool isNonRect(uint32_t node) const { return isBlockage(node) && (node - movable()) / 2 < size.nonRect; }

    uint64_t next() {  // 64-bit LCG, deterministic across runs
        // Arithmetic wraps modulo 2^64. The low bits of such a generator repeat with short
        // periods, so the shift keeps just the upper 31 bits, and results lie below 2^31.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }

    // A file written through a large buffer.
    struct Out {
        std::FILE* f;
        std::vector<char> buffer;
        explicit Out(const std::string& p) : f(std::fopen(p.c_str(), "w")), buffer(1 << 20) {
            if (!f) {
                std::perror(p.c_str());
                // Thrown from the constructor, so the destructor does not run and fclose is not
                // called on a null handle. The directory must already exist, because fopen does
                // not create it.
                throw 1;
            }
            // setvbuf has to come before the first output on the stream. The stream then uses this
            // memory until it is closed, which holds because the destructor body runs before the
            // members are destroyed.
            std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
        }
        ~Out() { std::fclose(f); }
    };

    void header(Out& out, const char* kind) {
        std::fprintf(out.f, "UCLA %s 1.0\n# synthetic design for reading benchmarks\n\n", kind);
    }

    void writeAux() {
        Out out(path(name + ".aux"));
        std::fprintf(out.f, "RowBasedPlacement : %s.nodes %s.nets %s.wts %s.pl %s.scl %s.shapes %s.route\n",
                     name.c_str(), name.c_str(), name.c_str(), name.c_str(), name.c_str(), name.c_str(),
                     name.c_str());
    }

    void writeNodes() {
        Out out(path(name + ".nodes"));
        header(out, "nodes");
        std::fprintf(out.f, "NumNodes : %u\nNumTerminals : %u\n\n", size.nodes, size.terminals);
        for (uint32_t i = 0; i < size.nodes; ++i) {
            if (i < movable())
                std::fprintf(out.f, "   inst_%u %u %u\n", i, cellPitch * (1 + i % 3), rowHeight);
            else
                std::fprintf(out.f, "   term_%u %u %u %s\n", i, isBlockage(i) ? 800u : 4u,
                             isBlockage(i) ? 600u : 4u, isNI(i) ? "terminal_NI" : "terminal");
        }
    }

    std::string nodeName(uint32_t i) const {
        return (i < movable() ? "inst_" : "term_") + std::to_string(i);
    }

    void writeNets() {
        Out out(path(name + ".nets"));
        header(out, "nets");
        // The header states the pin total before the first net, so all degrees are drawn and
        // summed up front and kept for the second loop.
        std::vector<uint32_t> degrees(size.nets);
        uint64_t pins = 0;
        for (uint32_t& d : degrees) pins += d = 2 + next() % 5;
        std::fprintf(out.f, "NumNets : %u\nNumPins : %llu\n\n", size.nets,
                     static_cast<unsigned long long>(pins));
        for (uint32_t n = 0; n < size.nets; ++n) {
            std::fprintf(out.f, "NetDegree : %u   net_%u\n", degrees[n], n);
            const uint32_t anchor = next() % size.nodes;
            for (uint32_t p = 0; p < degrees[n]; ++p) {
                // Later pins lie 0 to 2999 indices past the anchor, wrapping at the last node.
                // Indices run along the rows, so nearby indices mean nearby cells. Terminals can
                // be hit too, and one node may appear twice in a net.
                const uint32_t node = p == 0 ? anchor : (anchor + next() % 3000) % size.nodes;
                const int dx = static_cast<int>(next() % 41) - 20;
                const int dy = static_cast<int>(next() % 101) - 50;
                // The x offset is a whole part from -20 to 20 followed by one random decimal
                // digit, so -7 and 3 print as -7.3.
                std::fprintf(out.f, "   %s %c : %d.%u %d\n", nodeName(node).c_str(), p == 0 ? 'O' : 'I',
                             dx, static_cast<unsigned>(next() % 10), dy);
            }
        }
    }

    void writeWeights() {
        // The file holds the header alone; no net is given a weight.
        Out out(path(name + ".wts"));
        header(out, "wts");
    }

    void position(uint32_t i, bool initial, uint64_t& x, uint64_t& y) {
        if (i < movable()) {
            // Only the solution placement draws here, moving about half the cells right by one
            // pitch. The initial placement leaves the random state untouched.
            const uint32_t jitter = initial ? 0 : cellPitch * (next() % 2);
            x = margin + (i % perRow) * cellPitch + jitter;
            y = margin + (i / perRow) * rowHeight;
        } else {  // terminals spread over the die
            const uint32_t t = i - movable();
            // Multiplying by a prime and taking the remainder scatters terminals without random
            // draws, so repeated calls agree. The remainder leaves room for an 800 by 600 block
            // inside the margins, which needs more than 20 cells per row and more than 6 rows. In
            // smallDesign t = 1 gives x = 200 + 7919 % 1400 = 1119. The 64-bit product matters for
            // y, where 32 bits would overflow from t = 41011.
            x = margin + (uint64_t(t) * 7919 % (dieWidth - 2 * margin - 800));
            y = margin + (uint64_t(t) * 104729 % (dieHeight - 2 * margin - 600));
        }
    }

    void writePlacement(const std::string& file, bool initial) {
        Out out(path(file));
        header(out, "pl");
        for (uint32_t i = 0; i < size.nodes; ++i) {
            uint64_t x, y;
            position(i, initial, x, y);
            std::fprintf(out.f, "%s %llu %llu : N%s\n", nodeName(i).c_str(), static_cast<unsigned long long>(x),
                         static_cast<unsigned long long>(y),
                         i < movable() ? "" : (isNI(i) ? " /FIXED_NI" : " /FIXED"));
        }
    }

    void writeRows() {
        Out out(path(name + ".scl"));
        header(out, "scl");
        std::fprintf(out.f, "NumRows : %u\n\n", rowCount);
        // Rows start at the same margin and use the same pitch and height as position(), so each
        // unshifted cell lands on a site of its row.
        for (uint32_t r = 0; r < rowCount; ++r)
            std::fprintf(out.f,
                         "CoreRow Horizontal\n  Coordinate    :  %u\n  Height        :  %u\n"
                         "  Sitewidth     :  %u\n  Sitespacing   :  %u\n  Siteorient    :  %c\n"
                         "  Sitesymmetry  :  Y\n  SubrowOrigin  :  %u\tNumSites  :  %u\nEnd\n",
                         margin + r * rowHeight, rowHeight, cellPitch, cellPitch, r % 2 ? 'S' : 'N',
                         margin, perRow);
    }

    void writeShapes() {
        Out out(path(name + ".shapes"));
        std::fprintf(out.f, "shapes 1.0\n# synthetic design\n\nNumNonRectangularNodes : %u\n\n", size.nonRect);
        for (uint32_t i = movable(); i < size.nodes; ++i) {
            if (!isNonRect(i)) continue;
            uint64_t x, y;
            // Terminals ignore the flag and draw nothing, so these are the coordinates already
            // written to both placements.
            position(i, false, x, y);
            // The lower 800 by 300 rectangle and the 400 by 300 one above its left half form an L
            // within the 800 by 600 box that writeNodes gives the node.
            std::fprintf(out.f, "%s : 2\n   Shape_0 %llu %llu 800 300\n   Shape_1 %llu %llu 400 300\n",
                         nodeName(i).c_str(), static_cast<unsigned long long>(x),
                         static_cast<unsigned long long>(y), static_cast<unsigned long long>(x),
                         static_cast<unsigned long long>(y + 300));
        }
    }

    void writeRoute() {
        Out out(path(name + ".route"));
        std::fprintf(out.f, "route 1.0\n# synthetic design\n\n");
        // Rounds up so that a partial tile at the edge still counts: 2600 by 5800 gives 7 by 15
        // tiles.
        std::fprintf(out.f, "Grid : %u %u 6\n", (dieWidth + tile - 1) / tile, (dieHeight + tile - 1) / tile);
        std::fprintf(out.f,
                     "VerticalCapacity : 0 240 0 240 0 160\nHorizontalCapacity : 0 0 240 0 240 0\n"
                     "MinWireWidth : 3 3 3 3 3 5\nMinWireSpacing : 3 3 3 3 3 5\n"
                     "ViaSpacing : 3 3 4 3 4 4\nGridOrigin : 0 0\nTileSize : %u %u\n"
                     "BlockagePorosity : 0\n\n",
                     tile, tile);
        std::fprintf(out.f, "NumNiTerminals : %u\n", size.terminals / 2);
        for (uint32_t i = movable(); i < size.nodes; ++i)
            if (isNI(i)) std::fprintf(out.f, "   %s %u\n", nodeName(i).c_str(), 2 + i % 3);
        std::fprintf(out.f, "\nNumBlockageNodes : %u\n", size.blockages);
        for (uint32_t i = movable(); i < size.nodes; ++i)
            if (isBlockage(i)) std::fprintf(out.f, "   %s 2 1 %u\n", nodeName(i).c_str(), 2 + i % 5);
    }

    std::string dir, name;
    DesignSize size;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    uint32_t perRow = 0, rowCount = 0, dieWidth = 0, dieHeight = 0;
};

}  // namespace bench
