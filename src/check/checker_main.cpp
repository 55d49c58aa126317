// Tarvo-check: checks a route solution file against its design and prints a
// short verdict with the recounted overflow, length and vias.
//
// Usage: Tarvo-check <design.aux> -plSol <placement> <route file>
//        Tarvo-check <design.gr> <route file>
// Exit status 0 for a valid file; 1 for a file with a fault (the first one is
// named with its line and net), for a design that cannot be read, and for a
// wrong command line.

#include <iostream>
#include <string>

#include "Tarvo.h"
#include "check/route_check.h"
#include "io/bookshelf_reader.h"
#include "io/gr_file.h"

namespace {

const char* const usageLine =
    "usage: Tarvo-check <design.aux> -plSol <placement> <route file>\n"
    "       Tarvo-check <design.gr> <route file>";

[[noreturn]] void usage(const std::string& problem) {
    std::cout << "Tarvo-check: " << problem << "\n" << usageLine << std::endl;
    std::exit(1);
}

void printReport(const RouteCheckReport& report, const std::string& routeFile,
                 const std::string& auxFile) {
    std::cout << "Tarvo-check: `" << routeFile << "' is a valid route solution of `" << auxFile
              << "' (" << (report.layered ? "with layers" : "without layers") << ")\n"
              << "nets written: " << report.netsWritten << " (" << report.netsRequired
              << " span two or more gcells)\n"
              << "length: " << report.length << "\n"
              << "vias: " << report.vias << "\n"
              << "total overflow: " << report.totalOverflow << "\n"
              << "max overflow: " << report.maxOverflow << "\n"
              << "overfull edges: " << report.overfullEdges << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    std::string auxFile, placement, routeFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "-help") {
            std::cout << usageLine << std::endl;
            return 0;
        }
        if (arg == "-plSol") {
            if (++i == argc) usage("option -plSol requires an argument");
            placement = argv[i];
        } else if (auxFile.empty()) {
            auxFile = arg;
        } else if (routeFile.empty()) {
            routeFile = arg;
        } else {
            usage("unexpected argument `" + arg + "'");
        }
    }
    if (routeFile.empty()) usage("a design and a route file are needed");
    // A .gr design holds its pins' positions: it takes no placement.
    const bool grDesign = isGrFile(auxFile);
    if (grDesign && !placement.empty()) usage("a .gr design has no placement: -plSol is not taken");
    if (!grDesign && placement.empty()) usage("please specify a placement solution file with -plSol");

    InputFile routeInput(routeFile);
    if (!routeInput.isOpen()) {
        if (!routeInput.refusal().empty())
            std::cout << "Tarvo-check: cannot read `" << routeFile << "': " << routeInput.refusal()
                      << std::endl;
        else
            std::cout << "Tarvo-check: cannot open `" << routeFile << "' for reading" << std::endl;
        return 1;
    }
    BookshelfReader routes(std::move(routeInput));
    TarvoParams params;
    params.twoD = params.twoPointFiveD = false;
    params.threeD = true;  // the routing grid is the layered grid
    params.layerAssign = false;
    params.PLSolFile = placement;
    Tarvo design(params, cpuTime());
    loadDesignForCheck(design, auxFile);

    const RouteCheckReport report = checkRouteFile(design, routes);
    if (!report.valid) {
        std::cout << "Tarvo-check: `" << routeFile << "' is not a valid route solution: "
                  << report.fault << std::endl;
        return 1;
    }
    printReport(report, routeFile, auxFile);
    return 0;
}
