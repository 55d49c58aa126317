// The overflow report: every overfull wire edge with its overflow in die
// units, then the total and the largest of those figures.

#include <iostream>

#include "Tarvo.h"
#include "io/output_file.h"

namespace {

// Overfull wire edges in id order, then the two totals.
void writeOverfullEdges(const Tarvo& r, std::ostream& out) {
    uint64_t totalModOverflow = 0, maxModOverflow = 0;
    for (IdType e = 0; e < r.edges.size(); ++e) {
        if (r.edgeTypes[e] == VIA || r.edgeOverflow(e) == 0) continue;
        const uint64_t c = r.realOverflow(e);
        const Point a = r.tileIdToXYZ(r.edges[e].tile1), b = r.tileIdToXYZ(r.edges[e].tile2);
        const IdType z = r.edgeResourceLayer(e);
        out << "( " << a.x << " " << a.y << " " << a.z << " ) - ( " << b.x << " " << b.y << " "
            << b.z << " ) : " << c << " = <" << r.edgeUsages[e] << "-" << r.edgeCaps[e] << "> * <"
            << r.minWidths[z] << "+" << r.minSpacings[z] << ">\n";
        totalModOverflow += c;
        maxModOverflow = std::max(maxModOverflow, c);
    }
    out << "\ntotalModOverflow: " << totalModOverflow << "\nmaxModOverflow: " << maxModOverflow
        << "\n";
}

}  // namespace

void Tarvo::writeCongestion(const std::string& filename) {
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << "\nwriteCongestion()\n\nCould not open `" << filename << "' for writing."
                  << std::endl;
    }
    std::cout << "\nOpening `" << filename << "' for writing..." << std::endl;
    {
        OutputStream out(file);
        writeOverfullEdges(*this, out);
    }
    if (file.isOpen()) file.finishOrReport();
}
