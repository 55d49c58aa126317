#pragma once
// Writes a generated design in the .gr global-routing form: the same grid,
// layer capacities, widths and spacings as its Bookshelf form, every net
// with its pins at the die positions and layers the router gives them there
// (the node's centre plus the offset, rounded, kept on the grid), and the
// blockages as capacity adjustments of the edges whose tracks they lower.
// The adjustments follow the router's own rule: a boundary piece of a layer
// loses every database unit that a blocking rectangle (closed, on that
// layer) covers, and a partly free piece keeps tracks in proportion, so both
// forms describe one routing problem.

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "design_generator.h"

namespace gen {

class GrWriter {
public:
    explicit GrWriter(const Design& design) : d(design), opt(design.options()) {}

    // Writes NAME.gr; returns its path.
    std::string write() {
        const std::string file = opt.dir + "/" + opt.name + ".gr";
        std::FILE* f = std::fopen(file.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write " + file);
        std::vector<char> buffer(1 << 20);
        std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
        writeResources(f);
        writeNets(f);
        writeAdjustments(f);
        const bool bad = std::ferror(f) != 0;
        if (std::fclose(f) != 0 || bad) throw std::runtime_error("error writing " + file);
        return file;
    }

private:
    void perLayer(std::FILE* f, const char* words, const std::vector<uint32_t>& values) const {
        std::fputs(words, f);
        for (uint32_t v : values) std::fprintf(f, " %u", v);
        std::fputc('\n', f);
    }

    void writeResources(std::FILE* f) const {
        std::fprintf(f, "grid %u %u %u\n", opt.xTiles, opt.yTiles, opt.layers);
        perLayer(f, "vertical capacity", d.vertCaps);
        perLayer(f, "horizontal capacity", d.horizCaps);
        perLayer(f, "minimum width", d.widths);
        perLayer(f, "minimum spacing", d.spacings);
        perLayer(f, "via spacing", d.spacings);
        std::fprintf(f, "0 0 %u %u\n", Design::tile, Design::tile);
    }

    // Twice a coordinate, taken to the unit the router rounds it to (half
    // up) and kept inside [0, extent - 1] as the router keeps pins.
    static uint32_t rounded(int64_t twice, uint32_t extent) {
        const int64_t v = twice < 0 ? -((-twice) / 2) : (twice + 1) / 2;
        return uint32_t(std::clamp<int64_t>(v, 0, int64_t(extent) - 1));
    }

    // The layer (1-based) of a node's pins: an I/O pin's own, else layer 1.
    uint32_t pinLayer(uint32_t node) const {
        return node >= d.ioBase() ? d.ioPins[node - d.ioBase()].layer : 1;
    }

    void writeNets(std::FILE* f) const {
        std::fprintf(f, "num net %zu\n", d.nets.size());
        for (uint32_t n = 0; n < d.nets.size(); ++n) {
            const Net& net = d.nets[n];
            std::fprintf(f, "n%u %u %u 1\n", n, n, net.degree);
            for (uint32_t p = net.firstPin; p < net.firstPin + net.degree; ++p) {
                const Pin& pin = d.pins[p];
                const Rect b = d.nodeBox(pin.node);
                std::fprintf(f, "%u %u %u\n", rounded(2 * int64_t(b.x) + b.w + pin.dx2, d.dieW),
                             rounded(2 * int64_t(b.y) + b.h + pin.dy2, d.dieH), pinLayer(pin.node));
            }
        }
    }

    // A blocking rectangle on a 0-based layer.
    struct Blockage {
        Rect box;
        uint32_t z;
    };

    // As the router selects them: an L-shaped macro blocks with its pieces,
    // any other blocking node with its box, on each of its layers.
    std::vector<Blockage> blockages() const {
        std::vector<Blockage> all;
        for (const Macro& m : d.macros)
            for (uint32_t z = 0; z < m.blockedLayers; ++z) {
                if (m.lShaped)
                    for (const Rect& piece : m.pieces) all.push_back({piece, z});
                else
                    all.push_back({m.box, z});
            }
        for (const Stripe& s : d.stripes) all.push_back({s.box, s.layer - 1});
        return all;
    }

    // Blocked stretches [from, to) of one boundary piece, keyed by (layer,
    // crosses vertically, line, index along the line).
    typedef std::tuple<uint32_t, bool, uint32_t, uint32_t> PieceKey;
    typedef std::map<PieceKey, std::vector<std::pair<uint32_t, uint32_t>>> Stretches;

    // Every gcell line a closed rectangle meets, over the stretch they share.
    void markLines(const Blockage& b, Stretches& blocked) const {
        const uint32_t t = Design::tile, x0 = b.box.x, x1 = b.box.x + b.box.w;
        const uint32_t y0 = b.box.y, y1 = b.box.y + b.box.h;
        for (uint32_t line = (y0 + t - 1) / t; line * t <= y1 && line < opt.yTiles; ++line)
            for (uint32_t c = x0 / t; c <= x1 / t && c < opt.xTiles; ++c)
                if (line > 0)
                    addStretch(blocked[{b.z, true, line, c}], std::max(x0, c * t) - c * t,
                               std::min(x1, (c + 1) * t) - c * t);
        for (uint32_t line = (x0 + t - 1) / t; line * t <= x1 && line < opt.xTiles; ++line)
            for (uint32_t r = y0 / t; r <= y1 / t && r < opt.yTiles; ++r)
                if (line > 0)
                    addStretch(blocked[{b.z, false, line, r}], std::max(y0, r * t) - r * t,
                               std::min(y1, (r + 1) * t) - r * t);
    }

    static void addStretch(std::vector<std::pair<uint32_t, uint32_t>>& stretches, uint32_t from, uint32_t to) {
        if (from < to) stretches.emplace_back(from, to);
    }

    static uint32_t coveredLength(std::vector<std::pair<uint32_t, uint32_t>> stretches) {
        std::sort(stretches.begin(), stretches.end());
        uint32_t covered = 0, reached = 0;
        for (const auto& [from, to] : stretches) {
            if (to <= reached) continue;
            covered += to - std::max(from, reached);
            reached = to;
        }
        return covered;
    }

    // Tracks of a layer across a piece with `free' of its units free, by the
    // router's rule; in the die units of the layer capacity.
    static uint32_t adjustedCapacity(uint32_t layerCap, uint32_t pitch, uint32_t free) {
        if (free == Design::tile) return layerCap / pitch * pitch;
        if (free == 0) return 0;
        const unsigned scaled = unsigned(double(layerCap) * double(free) / double(Design::tile));
        return scaled / pitch * pitch;
    }

    void writeAdjustments(std::FILE* f) const {
        Stretches blocked;
        for (const Blockage& b : blockages()) markLines(b, blocked);
        std::vector<std::string> lines;
        for (const auto& [key, stretches] : blocked) {
            const auto [z, vertical, line, along] = key;
            const uint32_t layerCap = (vertical ? d.vertCaps : d.horizCaps)[z];
            if (layerCap == 0) continue;  // no wires of that direction to block
            const uint32_t pitch = d.widths[z] + d.spacings[z];
            const uint32_t capacity = adjustedCapacity(layerCap, pitch, Design::tile - coveredLength(stretches));
            if (capacity == layerCap / pitch * pitch) continue;
            // A piece on line L lies between gcells L - 1 and L.
            const uint32_t x1 = vertical ? along : line - 1, y1 = vertical ? line - 1 : along;
            char text[96];
            std::snprintf(text, sizeof text, "%u %u %u %u %u %u %u\n", x1, y1, z + 1, vertical ? x1 : x1 + 1,
                          vertical ? y1 + 1 : y1, z + 1, capacity);
            lines.push_back(text);
        }
        std::fprintf(f, "\n%zu\n", lines.size());
        for (const std::string& line : lines) std::fputs(line.c_str(), f);
    }

    const Design& d;
    const Options& opt;
};

}  // namespace gen
