#pragma once
// Generated designs for end-to-end tests, made by the project's one design
// generator (tools/): a small congested design that stays overfull after a
// few rip-up iterations, with macros blocking the lower layers, power
// stripes on the top two, and I/O pins on layers 3 to 6.

#include <cmath>
#include <string>

#include "../tools/design_writer.h"

// `nets' nets on a square of about one gcell per 1.5 nets, 6 layers, with
// capacities just under the estimated demand; written into `dir' as gen.*.
inline gen::WrittenDesign congestedDesign(const std::string& dir, uint32_t nets) {
    gen::Options opt;
    opt.dir = dir;
    opt.name = "gen";
    opt.nets = nets;
    opt.xTiles = opt.yTiles = uint32_t(std::sqrt(nets / 1.5) + 0.5);
    opt.layers = 6;
    opt.congestion = 1.0;
    opt.seed = 1;
    return gen::writeDesign(opt);
}

// `nets' nets on 6 layers at medium congestion (a few nets of hundreds of
// pins among them), Bookshelf files only, written into `dir' as g.*, the
// placement as g.solution.pl; returns the .aux file's path.
inline std::string mediumDesign(const std::string& dir, uint32_t nets, uint64_t seed) {
    gen::Options opt;
    opt.dir = dir;
    opt.name = "g";
    opt.nets = nets;
    opt.layers = 6;
    opt.congestion = 0.42;
    opt.seed = seed;
    gen::Design design(opt);
    design.generate();
    return gen::Writer(design).write();
}
