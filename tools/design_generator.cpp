// tarvo-gen: writes a seeded, realistic placed Bookshelf design for the flow
// benchmark (see design_generator.h for what the designs hold), and the same
// design in the .gr global-routing form.
//
// Usage: tarvo-gen [-dir DIR] [-name NAME] [-nets N] [-grid COLUMNS ROWS]
//                  [-layers L] [-congestion low|medium|high|RATIO] [-seed S]

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "design_generator.h"
#include "design_writer.h"
#include "gr_writer.h"

namespace {

const char* const usageText =
    "usage: tarvo-gen [-dir DIR] [-name NAME] [-nets N] [-grid COLUMNS ROWS] [-layers L]\n"
    "                 [-congestion low|medium|high|RATIO] [-seed S]\n"
    "Writes DIR/NAME.aux and the Bookshelf files it lists, and DIR/NAME.gr, the same\n"
    "design in the .gr global-routing form. Defaults: -dir . -name gen\n"
    "-nets 10000 -layers 9 -congestion 0.5 -seed 1; the grid defaults to a square of\n"
    "about one gcell per net. The congestion is the estimated wire demand over\n"
    "capacity (low 0.25, medium 0.42, high 0.63).";

// Help goes to standard output and succeeds; a wrong command line fails.
[[noreturn]] void help() {
    std::cout << usageText << std::endl;
    std::exit(0);
}

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "tarvo-gen: " << problem << "\n" << usageText << std::endl;
    std::exit(1);
}

uint64_t number(const char* text, const char* what, uint64_t least, uint64_t most) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*text == '-' || end == text || *end != '\0' || v < least || v > most)
        usage(std::string(what) + " must be a whole number from " + std::to_string(least) + " to " +
              std::to_string(most));
    return v;
}

double congestion(const std::string& text) {
    // The demand is spread evenly in the estimate but gathers around the
    // hot spots; these levels leave the hot spots a few hundred tracks over
    // at medium after negotiation on the 100k-net design.
    if (text == "low") return 0.25;
    if (text == "medium") return 0.42;
    if (text == "high") return 0.63;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(v >= 0.01 && v <= 10.0))
        usage("-congestion takes low, medium, high or a ratio from 0.01 to 10");
    return v;
}

gen::Options parse(int argc, char** argv) {
    gen::Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "-help") help();
        const int needed = arg == "-grid" ? 2 : 1;
        if (i + needed >= argc) usage("missing value after " + arg);
        if (arg == "-dir") opt.dir = argv[++i];
        else if (arg == "-name") opt.name = argv[++i];
        else if (arg == "-nets") opt.nets = uint32_t(number(argv[++i], "-nets", 1, 50000000));
        else if (arg == "-layers") opt.layers = uint32_t(number(argv[++i], "-layers", 2, 64));
        else if (arg == "-seed") opt.seed = number(argv[++i], "-seed", 0, UINT64_MAX);
        else if (arg == "-congestion") opt.congestion = congestion(argv[++i]);
        else if (arg == "-grid") {
            opt.xTiles = uint32_t(number(argv[++i], "-grid", 8, 20000));
            opt.yTiles = uint32_t(number(argv[++i], "-grid", 8, 20000));
        } else
            usage("unknown option " + arg);
    }
    return opt;
}

}  // namespace

int main(int argc, char** argv) {
    const gen::Options opt = parse(argc, argv);
    gen::Design design(opt);
    design.generate();
    std::string aux;
    try {
        std::filesystem::create_directories(opt.dir);
        aux = gen::Writer(design).write();
        gen::GrWriter(design).write();
    } catch (const std::exception& e) {
        std::cerr << "tarvo-gen: " << e.what() << std::endl;
        return 1;
    }
    const gen::Options& o = design.options();
    std::cout << aux << ": " << design.nets.size() << " nets, " << design.pins.size() << " pins, "
              << design.nodeCount() << " nodes (" << design.cellCount() << " cells, " << design.macros.size()
              << " macros, " << design.stripes.size() << " stripes, " << design.ioPins.size() << " I/O pins), "
              << o.xTiles << " x " << o.yTiles << " gcells, " << o.layers << " layers; estimated demand "
              << design.demandPerEdge << " tracks per edge, capacities at " << design.trackShare
              << " of the layers' tracks" << std::endl;
    if (design.trackShare > 1.0)
        std::cerr << "tarvo-gen: the capacities exceed the tracks a gcell side can hold; "
                     "ask for a larger grid or a lower congestion for a realistic design"
                  << std::endl;
    return 0;
}
