/*
 * Turns a finished design into text files that agree with each other. The design has to be
 * generated first, because node ids are split into cells, macros, stripes and I/O pins by the
 * final sizes of its vectors. Each file is printed through its own buffered stream and closed
 * explicitly, so that a failed write surfaces as an exception. Node names are rebuilt from the ids
 * wherever they are printed, which is what ties pins, positions, shapes and blockages together
 * across the files.
 */
#pragma once
// Writes a generated design as the Bookshelf files a placer hands to the
// router: .aux, .nodes, .nets, .wts, .pl, .solution.pl (the same positions),
// .scl, .shapes and .route, in the layout real benchmark files use. With
// writeDesign, the one way tests, benchmarks and tarvo-gen make a design:
// generated from its options and written in both forms (gr_writer.h).

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "design_generator.h"
#include "gr_writer.h"

namespace gen {

// Keeps references to the design and its options rather than copies, so the design must outlive
// the writer.
class Writer {
public:
    // The options come from the design, not from the caller, because its constructor fills in the
    // defaults: 10000 nets with no grid given become 100 x 100 gcells here, not 0 x 0.
    explicit Writer(const Design& design) : d(design), opt(design.options()) {}

    // Writes every file; returns the .aux path.
    std::string write() {
        // A failure part way throws and leaves the files already written on disk.
        writeAux();
        writeNodes();
        writeNets();
        writeHeaderOnly(".wts", "wts");
        writePlacement(".pl");
        writePlacement(".solution.pl");
        writeRows();
        writeShapes();
        writeRoute();
        return path(".aux");
    }

    std::string path(const char* ext) const { return opt.dir + "/" + opt.name + ext; }

private:
    // A file written through a large buffer; a failed write is an error.
    struct Out {
        std::FILE* f;
        std::string name;
        // The stream writes through this memory until it is closed. The destructor's body closes
        // the file before the members are destroyed, so the buffer outlasts it.
        std::vector<char> buffer;
        explicit Out(const std::string& p) : f(std::fopen(p.c_str(), "w")), name(p), buffer(1 << 20) {
            if (!f) throw std::runtime_error("cannot write " + p);
            // The buffer has to be set before any other operation on the stream.
            std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
        }
        // Reached with an open file only when an exception cuts a write short; it drops any error
        // of its own, so normal paths must call close().
        ~Out() {
            if (f) std::fclose(f);
        }
        // The error flag is read first because the stream is gone after fclose, and fclose itself
        // can fail while flushing the last buffered text. The handle is cleared on both paths so
        // that the destructor doesn't close it again.
        void close() {
            const bool bad = std::ferror(f) != 0;
            if (std::fclose(f) != 0 || bad) {
                f = nullptr;
                throw std::runtime_error("error writing " + name);
            }
            f = nullptr;
        }
    };

    void header(Out& out, const char* kind) const {
        std::fprintf(out.f, "UCLA %s 1.0\n# Generated design %s: %u nets on %u x %u gcells, %u layers, seed %llu\n\n",
                     kind, opt.name.c_str(), opt.nets, opt.xTiles, opt.yTiles, opt.layers,
                     static_cast<unsigned long long>(opt.seed));
    }

    // Returns the one shared name buffer, so the text lasts only until the next call, and two
    // names can't go into the same print call. With 100 cells and 5 macros, node 102 is block_2
    // and node 106 is pg_stripe_1, provided there are at least two stripes; cells keep their
    // global id after the master's name.
    const char* nodeName(uint32_t node) {
        if (node < d.macroBase())
            std::snprintf(name, sizeof name, "%s_%u", masters()[d.cells[node].master].name, node);
        else if (node < d.stripeBase())
            std::snprintf(name, sizeof name, "block_%u", node - d.macroBase());
        else if (node < d.ioBase())
            std::snprintf(name, sizeof name, "pg_stripe_%u", node - d.stripeBase());
        else
            std::snprintf(name, sizeof name, "io_%u", node - d.ioBase());
        return name;
    }

    void writeAux() {
        Out out(path(".aux"));
        const char* n = opt.name.c_str();
        // Names are written without the folder. The .solution.pl file is not listed.
        std::fprintf(out.f, "RowBasedPlacement : %s.nodes %s.nets %s.wts %s.pl %s.scl %s.shapes %s.route\n", n, n,
                     n, n, n, n, n);
        out.close();
    }

    void writeNodes() {
        Out out(path(".nodes"));
        header(out, "nodes");
        // Terminals are all nodes after the cells: macros, stripes and I/O pins.
        std::fprintf(out.f, "NumNodes : %u\nNumTerminals : %u\n\n", d.nodeCount(), d.nodeCount() - d.cellCount());
        for (uint32_t i = 0; i < d.nodeCount(); ++i) {
            const Rect b = d.nodeBox(i);
            std::fprintf(out.f, "   %s %u %u%s\n", nodeName(i), b.w, b.h,
                         i < d.macroBase() ? "" : (i < d.ioBase() ? " terminal" : " terminal_NI"));
        }
        out.close();
    }

    // Offsets are kept doubled; odd ones end in .5.
    static void printHalf(std::FILE* f, int32_t twice) {
        // The sign is printed apart from the number because integer division loses it near zero:
        // -1 gives "-0.5", -7 gives "-3.5" and 7 gives "3.5".
        if (twice % 2 == 0)
            std::fprintf(f, "%d", twice / 2);
        else
            std::fprintf(f, "%s%d.5", twice < 0 ? "-" : "", (twice < 0 ? -twice : twice) / 2);
    }

    void writeNets() {
        Out out(path(".nets"));
        header(out, "nets");
        std::fprintf(out.f, "NumNets : %zu\nNumPins : %zu\n\n", d.nets.size(), d.pins.size());
        for (uint32_t n = 0; n < d.nets.size(); ++n) {
            const Net& net = d.nets[n];
            std::fprintf(out.f, "NetDegree : %u   n%u\n", net.degree, n);
            for (uint32_t p = net.firstPin; p < net.firstPin + net.degree; ++p) {
                // The first pin is the net's output: makeNet adds the I/O pin, macro pin or
                // driving cell before the others.
                std::fprintf(out.f, "   %s %c : ", nodeName(d.pins[p].node), p == net.firstPin ? 'O' : 'I');
                printHalf(out.f, d.pins[p].dx2);
                std::fputc(' ', out.f);
                printHalf(out.f, d.pins[p].dy2);
                std::fputc('\n', out.f);
            }
        }
        out.close();
    }

    void writeHeaderOnly(const char* ext, const char* kind) {
        Out out(path(ext));
        header(out, kind);
        out.close();
    }

    void writePlacement(const char* ext) {
        Out out(path(ext));
        header(out, "pl");
        for (uint32_t i = 0; i < d.nodeCount(); ++i) {
            const Rect b = d.nodeBox(i);
            std::fprintf(out.f, "%s %u %u : N%s\n", nodeName(i), b.x, b.y,
                         i < d.macroBase() ? "" : (i < d.ioBase() ? " /FIXED" : " /FIXED_NI"));
        }
        out.close();
    }

    // One row per row height over the whole die width, flipped every other row.
    void writeRows() {
        Out out(path(".scl"));
        header(out, "scl");
        // Divides evenly, since the die is a whole number of 32-unit gcells: 100 gcells of height
        // give 200 rows.
        const uint32_t rows = d.dieH / Design::rowHeight;
        std::fprintf(out.f, "NumRows : %u\n\n", rows);
        for (uint32_t r = 0; r < rows; ++r)
            std::fprintf(out.f,
                         "CoreRow Horizontal\n  Coordinate    :  %u\n  Height        :  %u\n"
                         "  Sitewidth     :  %u\n  Sitespacing   :  %u\n  Siteorient    :  %s\n"
                         "  Sitesymmetry  :  Y\n  SubrowOrigin  :  0\tNumSites  :  %u\nEnd\n",
                         r * Design::rowHeight, Design::rowHeight, Design::siteWidth, Design::siteWidth,
                         r % 2 ? "S" : "N", d.dieW / Design::siteWidth);
        out.close();
    }

    void writeShapes() {
        Out out(path(".shapes"));
        uint32_t count = 0;
        // Counted ahead because the total precedes the records; the flag adds 0 or 1.
        for (const Macro& m : d.macros) count += m.lShaped;
        std::fprintf(out.f, "shapes 1.0\n# Generated design %s\n\nNumNonRectangularNodes : %u\n\n", opt.name.c_str(),
                     count);
        for (uint32_t i = 0; i < d.macros.size(); ++i) {
            const Macro& m = d.macros[i];
            if (!m.lShaped) continue;
            std::fprintf(out.f, "%s : 2\n", nodeName(d.macroBase() + i));
            // The pieces are in die coordinates, not relative to the macro's corner.
            for (int s = 0; s < 2; ++s)
                std::fprintf(out.f, "   Shape_%d %u %u %u %u\n", s, m.pieces[s].x, m.pieces[s].y, m.pieces[s].w,
                             m.pieces[s].h);
        }
        out.close();
    }

    void printPerLayer(std::FILE* f, const char* keyword, const std::vector<uint32_t>& values) const {
        std::fprintf(f, "%s :", keyword);
        for (uint32_t v : values) std::fprintf(f, " %u", v);
        std::fputc('\n', f);
    }

    void writeRoute() {
        Out out(path(".route"));
        std::fprintf(out.f, "route 1.0\n# Generated design %s; layer 1 horizontal, then alternating\n\n",
                     opt.name.c_str());
        std::fprintf(out.f, "Grid : %u %u %u\n", opt.xTiles, opt.yTiles, opt.layers);
        // A layer has capacity in its own direction only and 0 in the other; the lowest has 0 in
        // both.
        printPerLayer(out.f, "VerticalCapacity", d.vertCaps);
        printPerLayer(out.f, "HorizontalCapacity", d.horizCaps);
        printPerLayer(out.f, "MinWireWidth", d.widths);
        printPerLayer(out.f, "MinWireSpacing", d.spacings);
        printPerLayer(out.f, "ViaSpacing", d.spacings);
        std::fprintf(out.f, "GridOrigin : 0 0\nTileSize : %u %u\nBlockagePorosity : 0\n\n", Design::tile,
                     Design::tile);
        std::fprintf(out.f, "NumNiTerminals : %zu\n", d.ioPins.size());
        for (uint32_t i = 0; i < d.ioPins.size(); ++i)
            std::fprintf(out.f, "   %s %u\n", nodeName(d.ioBase() + i), d.ioPins[i].layer);
        // Must match the lines printed by the two loops below, one per macro and one per stripe.
        std::fprintf(out.f, "\nNumBlockageNodes : %zu\n", d.macros.size() + d.stripes.size());
        for (uint32_t i = 0; i < d.macros.size(); ++i) {
            std::fprintf(out.f, "   %s %u", nodeName(d.macroBase() + i), d.macros[i].blockedLayers);
            // The count printed above is followed by the layers themselves, so a macro blocking
            // three layers ends in "3 1 2 3".
            for (uint32_t z = 1; z <= d.macros[i].blockedLayers; ++z) std::fprintf(out.f, " %u", z);
            std::fputc('\n', out.f);
        }
        for (uint32_t i = 0; i < d.stripes.size(); ++i)
            std::fprintf(out.f, "   %s 1 %u\n", nodeName(d.stripeBase() + i), d.stripes[i].layer);
        out.close();
    }

    const Design& d;
    const Options& opt;
    // Long enough for the longest name: a stripe with a ten-digit number takes 20 characters and
    // the terminator.
    char name[64];
};

// The paths of a written design.
struct WrittenDesign {
    std::string aux, solution, gr;
};

// Generates the design of `opt' and writes it in both forms (the folder
// must exist); a failed write throws.
inline WrittenDesign writeDesign(const Options& opt) {
    // Both writers read this single generated design, so the two forms describe the same nets and
    // positions.
    Design design(opt);
    design.generate();
    WrittenDesign written;
    Writer writer(design);
    written.aux = writer.write();
    written.solution = writer.path(".solution.pl");
    written.gr = GrWriter(design).write();
    return written;
}

}  // namespace gen
