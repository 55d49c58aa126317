#pragma once
// A seeded generator of realistic placed Bookshelf designs, for the flow
// benchmark and the end-to-end tests: standard cells in rows whose density
// has hot spots, fixed macros (some L-shaped) blocking the lower layers,
// power stripes on the top layers, terminal_NI I/O pins on the die border,
// nets that are mostly short with a long tail and a few nets of 1000 and
// more pins, and alternating layer directions with the lowest layer at
// capacity 0. Track capacities follow the estimated wire demand, so the
// congestion level is the ratio of demand to capacity the design aims at.
// The output of one seed and option set is the same on every platform: the
// generator draws from its own 64-bit generator, never from the library's
// distributions.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct Options {
    std::string dir = ".", name = "gen";
    uint32_t nets = 10000;
    uint32_t xTiles = 0, yTiles = 0;  // 0: a square of about one gcell per net
    uint32_t layers = 9;
    double congestion = 0.5;          // estimated demand over capacity
    uint64_t seed = 1;
};

// splitmix64: tiny, fast and identical everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return n == 0 ? 0 : uint32_t(next() % n); }
    uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }  // inclusive
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t state;
};

struct Rect {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Rect& o, uint32_t gap) const {
        return x < o.x + o.w + gap && o.x < x + w + gap && y < o.y + o.h + gap && o.y < y + h + gap;
    }
};

// A cell master: name prefix and width in sites.
struct Master {
    const char* name;
    uint32_t sites;
    uint32_t weight;
};

inline const std::vector<Master>& masters() {
    static const std::vector<Master> table = {
        {"INVX1", 3, 14},  {"BUFX2", 4, 10},  {"NAND2X1", 4, 18}, {"NOR2X1", 4, 12},
        {"AOI21X1", 5, 12}, {"OAI21X1", 5, 12}, {"MUX2X1", 7, 6},  {"XOR2X1", 7, 6},
        {"DFFPOSX1", 12, 10}};
    return table;
}

struct Cell {
    uint32_t x, y;    // lower left
    uint32_t master;
};

struct Macro {
    Rect box;
    bool lShaped = false;
    Rect pieces[2];       // an L: the full-width bottom and a narrower top
    uint32_t blockedLayers = 0;  // layers 1..blockedLayers (1-based) are blocked
};

struct Stripe {
    Rect box;
    uint32_t layer;  // 1-based
};

struct IoPin {
    uint32_t x, y;
    uint32_t layer;  // 1-based
};

struct Pin {
    uint32_t node;
    int32_t dx2, dy2;  // twice the offset from the node's centre
};

struct Net {
    uint32_t firstPin = 0, degree = 0;
};

// Node ids: cells, then macros, stripes and I/O pins (the terminals last).
class Design {
public:
    // Die geometry in die units: 2-unit sites, 16-unit rows, 32-unit gcells.
    static const uint32_t siteWidth = 2, rowHeight = 16, tile = 32;

    explicit Design(const Options& options) : opt(options), rng(options.seed) {
        if (opt.xTiles == 0 || opt.yTiles == 0) {
            opt.xTiles = opt.yTiles = std::max<uint32_t>(8, uint32_t(std::ceil(std::sqrt(double(opt.nets)))));
        }
        opt.layers = std::max<uint32_t>(opt.layers, 2);
        dieW = opt.xTiles * tile;
        dieH = opt.yTiles * tile;
    }

    void generate() {
        placeMacros();
        placeStripes();
        placeCells();
        indexCells();
        placeIoPins();
        makeNets();
        sizeLayers();
    }

    const Options& options() const { return opt; }
    uint32_t cellCount() const { return uint32_t(cells.size()); }
    uint32_t macroBase() const { return cellCount(); }
    uint32_t stripeBase() const { return macroBase() + uint32_t(macros.size()); }
    uint32_t ioBase() const { return stripeBase() + uint32_t(stripes.size()); }
    uint32_t nodeCount() const { return ioBase() + uint32_t(ioPins.size()); }

    // Everything the writer needs, read-only.
    std::vector<Cell> cells;
    std::vector<Macro> macros;
    std::vector<Stripe> stripes;
    std::vector<IoPin> ioPins;
    std::vector<Net> nets;
    std::vector<Pin> pins;
    std::vector<uint32_t> vertCaps, horizCaps, widths, spacings;
    uint32_t dieW = 0, dieH = 0;
    double demandPerEdge = 0.0, trackShare = 0.0;

    Rect nodeBox(uint32_t node) const {
        if (node < macroBase()) {
            const Cell& c = cells[node];
            return {c.x, c.y, masters()[c.master].sites * siteWidth, rowHeight};
        }
        if (node < stripeBase()) return macros[node - macroBase()].box;
        if (node < ioBase()) return stripes[node - stripeBase()].box;
        const IoPin& p = ioPins[node - ioBase()];
        return {p.x, p.y, ioSize, ioSize};
    }

    // Layer z (0-based) is horizontal when even: layer 1 horizontal, 2 vertical, ...
    static bool horizontal(uint32_t z) { return z % 2 == 0; }

private:
    static const uint32_t ioSize = 2;

    uint32_t gcellOf(uint32_t x, uint32_t y) const {
        return std::min(x / tile, opt.xTiles - 1) + std::min(y / tile, opt.yTiles - 1) * opt.xTiles;
    }

    // Macros cover about 15% of the die, each a few gcells to a few tens
    // across, at least two gcells apart so that no gcell meets two.
    void placeMacros() {
        const uint32_t count = std::clamp<uint32_t>(uint32_t(std::sqrt(double(opt.nets)) / 5), 2, 400);
        const double side = std::sqrt(0.15 * double(dieW) * dieH / count);
        const uint32_t blockable = std::min<uint32_t>(opt.layers - 1, 4);
        for (uint32_t i = 0, tries = 0; i < count && tries < 50 * count; ++tries) {
            const double aspect = 0.5 + 1.5 * rng.unit();
            Macro m;
            m.box.w = snap(uint32_t(side * std::sqrt(aspect)), siteWidth);
            m.box.h = snap(uint32_t(side / std::sqrt(aspect)), rowHeight);
            if (m.box.w + 4 * tile >= dieW || m.box.h + 4 * tile >= dieH) continue;
            m.box.x = snap(2 * tile + rng.below(dieW - m.box.w - 4 * tile), siteWidth);
            m.box.y = snap(2 * tile + rng.below(dieH - m.box.h - 4 * tile), rowHeight);
            bool clear = true;
            for (const Macro& o : macros) clear = clear && !m.box.overlaps(o.box, 2 * tile);
            if (!clear) continue;
            m.blockedLayers = std::max<uint32_t>(1, blockable - (i % 2));
            if (i % 3 == 0) {  // an L: the top part keeps the left half only
                m.lShaped = true;
                const uint32_t lower = snap(m.box.h / 2, rowHeight);
                m.pieces[0] = {m.box.x, m.box.y, m.box.w, lower};
                m.pieces[1] = {m.box.x, m.box.y + lower, snap(m.box.w / 2, siteWidth), m.box.h - lower};
            }
            macros.push_back(m);
            ++i;
        }
        macroAt.assign(size_t(opt.xTiles) * opt.yTiles, 0);
        for (uint32_t i = 0; i < macros.size(); ++i) {
            const Rect& b = macros[i].box;
            for (uint32_t gy = b.y / tile; gy <= (b.y + b.h - 1) / tile; ++gy)
                for (uint32_t gx = b.x / tile; gx <= (b.x + b.w - 1) / tile; ++gx)
                    macroAt[gx + gy * opt.xTiles] = i + 1;
        }
    }

    // Power stripes a quarter gcell wide every 16 gcells on the top layer of
    // each direction, running along it.
    void placeStripes() {
        if (opt.layers < 3) return;
        const uint32_t width = tile / 4, period = 16 * tile;
        for (uint32_t z = opt.layers - 2; z < opt.layers; ++z) {
            const bool across = horizontal(z);
            const uint32_t extent = across ? dieH : dieW;
            for (uint32_t at = period / 2; at + width < extent; at += period)
                stripes.push_back({across ? Rect{0, at, dieW, width} : Rect{at, 0, width, dieH}, z + 1});
        }
    }

    // Smooth hot spots: the local placement density relative to its mean.
    double hotness(double x, double y) const {
        double h = 0.5;
        for (const auto& s : spots) {
            const double dx = x - s[0], dy = y - s[1];
            h += s[3] * std::exp(-(dx * dx + dy * dy) / (2 * s[2] * s[2]));
        }
        return h / hotMean;
    }

    // Eight spots on a die of up to 100k gcells; a larger die has as many
    // per 100k gcells, of the same size in gcells, the way a large design
    // is made of many blocks rather than of a few blown-up ones.
    void makeHotSpots() {
        const double gcells = double(opt.xTiles) * opt.yTiles;
        const int count = int(std::max(8.0, std::round(8.0 * gcells / 100000.0)));
        const double reach = std::min(double(std::max(dieW, dieH)), 317.0 * tile);
        for (int k = 0; k < count; ++k)
            spots.push_back({rng.unit() * dieW, rng.unit() * dieH, (0.05 + 0.1 * rng.unit()) * reach,
                             0.5 + 1.5 * rng.unit()});
        double sum = 0.0;
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) sum += hotness((i + 0.5) * dieW / 64, (j + 0.5) * dieH / 64);
        hotMean = sum / (64 * 64);
    }

    uint32_t drawMaster() {
        uint32_t total = 0;
        for (const Master& m : masters()) total += m.weight;
        uint32_t r = rng.below(total);
        for (uint32_t i = 0; i < masters().size(); ++i) {
            if (r < masters()[i].weight) return i;
            r -= masters()[i].weight;
        }
        return 0;
    }

    // The macro whose box meets [x, x + w) in the row at y, or none.
    const Macro* macroIn(uint32_t x, uint32_t w, uint32_t y) const {
        for (uint32_t gx = x / tile; gx <= std::min((x + w - 1) / tile, opt.xTiles - 1); ++gx) {
            const uint32_t id = macroAt[gx + std::min(y / tile, opt.yTiles - 1) * opt.xTiles];
            if (id && macros[id - 1].box.overlaps({x, y, w, rowHeight}, 0)) return &macros[id - 1];
        }
        return nullptr;
    }

    // Rows filled left to right with gaps that follow the hot spots; about
    // 0.8 cells per net in all.
    void placeCells() {
        makeHotSpots();
        double meanSites = 0.0, totalWeight = 0.0;
        for (const Master& m : masters()) meanSites += double(m.sites) * m.weight, totalWeight += m.weight;
        meanSites /= totalWeight;
        double macroArea = 0.0;
        for (const Macro& m : macros) macroArea += double(m.box.w) * m.box.h;
        const double freeSites = (double(dieW) * dieH - macroArea) / (siteWidth * rowHeight);
        const double fill = 0.8 * opt.nets * meanSites / freeSites;
        for (uint32_t y = 0; y + rowHeight <= dieH; y += rowHeight) {
            for (uint32_t x = 0;;) {
                const uint32_t master = drawMaster();
                const uint32_t w = masters()[master].sites * siteWidth;
                if (x + w > dieW) break;
                if (const Macro* m = macroIn(x, w, y)) {
                    x = m->box.x + m->box.w;
                    continue;
                }
                cells.push_back({x, y, master});
                const double density = std::clamp(fill * hotness(x, y), 0.01, 0.9);
                const double meanGap = masters()[master].sites * (1.0 - density) / density;
                x += w + siteWidth * uint32_t(2.0 * meanGap * rng.unit() + 0.5);
            }
        }
    }

    // Cells by the gcell of their lower left corner, for picking neighbours.
    void indexCells() {
        cellStart.assign(size_t(opt.xTiles) * opt.yTiles + 1, 0);
        for (const Cell& c : cells) ++cellStart[gcellOf(c.x, c.y) + 1];
        for (size_t g = 1; g < cellStart.size(); ++g) cellStart[g] += cellStart[g - 1];
        cellsByGcell.resize(cells.size());
        std::vector<uint32_t> fillAt(cellStart.begin(), cellStart.end() - 1);
        for (uint32_t i = 0; i < cells.size(); ++i) cellsByGcell[fillAt[gcellOf(cells[i].x, cells[i].y)]++] = i;
        netStamp.assign(cells.size(), UINT32_MAX);
    }

    // I/O pins spread evenly around the border, on the upper layers.
    void placeIoPins() {
        const uint32_t count = std::clamp<uint32_t>((opt.xTiles + opt.yTiles) / 2, 8, std::max(8u, opt.nets / 20));
        const uint32_t lowest = std::min<uint32_t>(3, opt.layers), highest = std::min<uint32_t>(6, opt.layers);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t side = i % 4;
            const double along = (i / 4 + 0.5) / ((count + 3) / 4);
            IoPin p;
            if (side < 2) {
                p.x = uint32_t(along * (dieW - ioSize));
                p.y = side == 0 ? 0 : dieH - ioSize;
            } else {
                p.x = side == 2 ? 0 : dieW - ioSize;
                p.y = uint32_t(along * (dieH - ioSize));
            }
            p.layer = rng.between(lowest, highest);
            ioPins.push_back(p);
        }
    }

    // A cell in a gcell at most `radius` gcells from (gx, gy), not yet on
    // net `net` when one can be found in a few draws. Where the square holds
    // no cell (beside a macro, at the die's border) it is widened step by
    // step, so that the net stays local rather than reaching across the die.
    uint32_t cellNear(uint32_t gx, uint32_t gy, uint32_t radius, uint32_t net) {
        const uint32_t span = std::max(opt.xTiles, opt.yTiles);
        uint32_t found = UINT32_MAX;
        for (uint32_t r = std::max(radius, 1u); found == UINT32_MAX; r *= 2) {
            found = cellWithin(gx, gy, std::min(r, span), net);
            if (r >= span) break;
        }
        if (found == UINT32_MAX) found = rng.below(uint32_t(cells.size()));
        netStamp[found] = net;
        return found;
    }

    // A few draws in the square of `radius` gcells around (gx, gy): the
    // first cell not yet on `net`, else the last cell drawn, else none.
    uint32_t cellWithin(uint32_t gx, uint32_t gy, uint32_t radius, uint32_t net) {
        uint32_t found = UINT32_MAX;
        for (int attempt = 0; attempt < 12; ++attempt) {
            const int64_t x = int64_t(gx) + rng.between(0, 2 * radius) - radius;
            const int64_t y = int64_t(gy) + rng.between(0, 2 * radius) - radius;
            if (x < 0 || y < 0 || x >= opt.xTiles || y >= opt.yTiles) continue;
            const uint32_t g = uint32_t(x + y * int64_t(opt.xTiles));
            const uint32_t n = cellStart[g + 1] - cellStart[g];
            if (n == 0) continue;
            found = cellsByGcell[cellStart[g] + rng.below(n)];
            if (netStamp[found] != net) break;
        }
        return found;
    }

    void addPin(uint32_t node, int32_t dx2, int32_t dy2) { pins.push_back({node, dx2, dy2}); }

    // A pin strictly inside a cell.
    void addCellPin(uint32_t cell) {
        const uint32_t w = masters()[cells[cell].master].sites * siteWidth;
        addPin(cell, int32_t(rng.below(2 * w - 1)) - int32_t(w - 1),
               int32_t(rng.below(2 * rowHeight - 1)) - int32_t(rowHeight - 1));
    }

    uint32_t regularDegree() {
        const double u = rng.unit();
        if (u < 0.52) return 2;
        if (u < 0.72) return 3;
        if (u < 0.82) return 4;
        if (u < 0.96) return rng.between(5, 10);
        return rng.between(11, 40);
    }

    uint32_t regularRadius() {
        const double u = rng.unit();
        if (u < 0.45) return 1;
        if (u < 0.75) return rng.between(2, 4);
        if (u < 0.92) return rng.between(5, 16);
        if (u < 0.99) return rng.between(17, 64);
        return rng.between(65, 256);
    }

    enum Kind : uint8_t { Regular, Io, MacroPin, Wide, Huge };

    void makeNets() {
        std::vector<uint8_t> kinds(opt.nets, Regular);
        uint32_t k = 0;
        const uint32_t huge = std::min<uint32_t>(opt.nets, 2 + opt.nets / 250000);
        for (uint32_t i = 0; i < huge; ++i) kinds[k++] = Huge;
        for (uint32_t i = 0; i < opt.nets / 1000 && k < opt.nets; ++i) kinds[k++] = Wide;
        for (uint32_t i = 0; i < ioPins.size() && k < opt.nets; ++i) kinds[k++] = Io;
        for (uint32_t i = 0; i < opt.nets / 50 && k < opt.nets && !macros.empty(); ++i) kinds[k++] = MacroPin;
        for (uint32_t i = opt.nets; i > 1; --i) std::swap(kinds[i - 1], kinds[rng.below(i)]);
        uint32_t nextIo = 0;
        nets.resize(opt.nets);
        for (uint32_t n = 0; n < opt.nets; ++n) {
            nets[n].firstPin = uint32_t(pins.size());
            makeNet(n, Kind(kinds[n]), nextIo);
            nets[n].degree = uint32_t(pins.size()) - nets[n].firstPin;
        }
    }

    void makeNet(uint32_t n, Kind kind, uint32_t& nextIo) {
        uint32_t degree = regularDegree(), radius = regularRadius();
        uint32_t gx, gy;
        const uint32_t span = std::max(opt.xTiles, opt.yTiles);
        if (kind == Io) {
            const IoPin& io = ioPins[nextIo];
            addPin(ioBase() + nextIo++, 0, 0);
            gx = io.x / tile, gy = io.y / tile, radius = rng.between(1, 8), degree -= 1;
        } else if (kind == MacroPin) {
            const Macro& m = macros[rng.below(uint32_t(macros.size()))];
            // On the bottom or the left side: both are whole sides of an L too.
            const bool left = rng.below(2);
            const int32_t hw = int32_t(m.box.w), hh = int32_t(m.box.h);
            const int32_t dx2 = left ? -hw : int32_t(rng.below(uint32_t(hw))) * 2 - hw;
            const int32_t dy2 = left ? int32_t(rng.below(uint32_t(hh))) * 2 - hh : -hh;
            addPin(macroBase() + uint32_t(&m - macros.data()), dx2, dy2);
            gx = std::min((m.box.x + uint32_t((hw + dx2) / 2)) / tile, opt.xTiles - 1);
            gy = std::min((m.box.y + uint32_t((hh + dy2) / 2)) / tile, opt.yTiles - 1);
            radius = rng.between(1, 6), degree -= 1;
        } else {
            const uint32_t driver = rng.below(uint32_t(cells.size()));
            netStamp[driver] = n;
            addCellPin(driver);
            gx = cells[driver].x / tile, gy = cells[driver].y / tile, degree -= 1;
            if (kind == Wide) degree = rng.between(50, 500), radius = std::min(span, rng.between(16, 128));
            if (kind == Huge) degree = rng.between(1000, 3000), radius = span;
            degree = std::min<uint32_t>(degree, uint32_t(cells.size() / 4) + 1);
        }
        for (uint32_t p = 0; p < degree; ++p) addCellPin(cellNear(gx, gy, radius, n));
    }

    // Capacities from the estimated demand: each net's box in gcells, grown
    // for many pins as a Steiner tree outgrows its box, spread over the edges.
    void sizeLayers() {
        double demandX = 0.0, demandY = 0.0;
        for (const Net& net : nets) {
            double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
            for (uint32_t p = net.firstPin; p < net.firstPin + net.degree; ++p) {
                const Rect b = nodeBox(pins[p].node);
                const double x = b.x + 0.5 * (b.w + pins[p].dx2), y = b.y + 0.5 * (b.h + pins[p].dy2);
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
            const double grow = std::max(1.0, 0.4 * std::sqrt(double(net.degree)));
            demandX += grow * (std::floor(x1 / tile) - std::floor(x0 / tile));
            demandY += grow * (std::floor(y1 / tile) - std::floor(y0 / tile));
        }
        const double edgesX = std::max(1.0, double(opt.xTiles - 1) * opt.yTiles);
        const double edgesY = std::max(1.0, double(opt.yTiles - 1) * opt.xTiles);
        demandPerEdge = 0.5 * (demandX / edgesX + demandY / edgesY);
        const uint32_t L = opt.layers;
        widths.resize(L), spacings.resize(L), vertCaps.assign(L, 0), horizCaps.assign(L, 0);
        for (uint32_t z = 0; z < L; ++z) {  // pitch 2 low, 4 in the middle, 8 on top
            const uint32_t band = 3 * z / L;
            widths[z] = 1u << band;
            spacings[z] = (1u << band) + (z + 1 == L && L > 2 ? 1 : 0);
        }
        const double needX = std::max(1.0, demandX / edgesX / opt.congestion);
        const double needY = std::max(1.0, demandY / edgesY / opt.congestion);
        double geomX = 0.0, geomY = 0.0;
        for (uint32_t z = 1; z < L; ++z) (horizontal(z) ? geomX : geomY) += double(tile) / (widths[z] + spacings[z]);
        trackShare = std::max(needX / geomX, needY / geomY);
        for (uint32_t z = 1; z < L; ++z) {
            const uint32_t pitch = widths[z] + spacings[z];
            const double share = horizontal(z) ? needX / geomX : needY / geomY;
            const uint32_t tracks = std::max<uint32_t>(1, uint32_t(share * tile / pitch + 0.5));
            (horizontal(z) ? horizCaps : vertCaps)[z] = std::min<uint32_t>(tracks * pitch, 65535 / pitch * pitch);
        }
    }

    static uint32_t snap(uint32_t v, uint32_t step) { return std::max(step, v / step * step); }

    Options opt;
    Random rng;
    std::vector<uint32_t> macroAt;  // per gcell: 1 + the macro meeting it, or 0
    std::vector<std::array<double, 4>> spots;  // x, y, radius, height
    double hotMean = 1.0;
    std::vector<uint32_t> cellStart, cellsByGcell, netStamp;
};

}  // namespace gen
