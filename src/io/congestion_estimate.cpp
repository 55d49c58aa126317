// The congestion estimate for a placement tool: one line per planar edge of
// the routing grid with its usage and capacity, in edge id order. With a
// route solution also requested, the routes are then put on layers, since
// the estimate mode leaves layer assignment off.

#include <iostream>

#include "Tarvo.h"
#include "io/output_file.h"

namespace {

// Writes the lines; returns the capacity summed over the edges written and
// counts them.
uint64_t writeEdgeLines(const Tarvo& r, OutputFile& file, uint64_t& edgesWritten) {
    TextChunks out(file);
    uint64_t capacity = 0;
    edgesWritten = 0;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeTypes[e] == VIA) continue;
        const Point a = r.tileIdToXYZ(r.edges[e].tile1), b = r.tileIdToXYZ(r.edges[e].tile2);
        out << "( " << a.x << ' ' << a.y << " ) - ( " << b.x << ' ' << b.y << " ) : < "
            << r.edgeUsages[e] << ' ' << r.edgeCaps[e] << " >\n";
        out.endRecord();
        capacity += r.edgeCaps[e];
        ++edgesWritten;
    }
    return capacity;
}

}  // namespace

void Tarvo::writeCongestionEst(const std::string& filename) {
    OutputFile file(filename);
    if (!file.isOpen())
        std::cout << std::endl << "writeCongestionEst()" << std::endl << std::endl
                  << "Could not open `" << filename << "' for writing." << std::endl;
    std::cout << std::endl << "Opening `" << filename << "' for writing..." << std::endl;
    uint64_t edgesWritten = 0;
    const uint64_t capacity = writeEdgeLines(*this, file, edgesWritten);
    if (file.isOpen()) file.finishOrReport();
    std::cout << "total edge normalized cap: " << capacity << std::endl;
    std::cout << "total edges: " << edgesWritten << std::endl;
    if (!params.outputFile.empty()) doLayerAssignment2(true);
}
