// The overflow report: every overfull wire edge with its overflow in die
// units, then the total and the largest of those figures.

#include <fstream>
#include <iostream>

#include "Tarvo.h"

void Tarvo::writeCongestion(const std::string& filename) {
    std::ofstream out(filename, std::ios::out | std::ios::trunc);
    if (!out) {
        std::cout << "\nwriteCongestion()\n\nCould not open `" << filename << "' for writing."
                  << std::endl;
    }
    std::cout << "\nOpening `" << filename << "' for writing..." << std::endl;

    uint64_t totalModOverflow = 0, maxModOverflow = 0;
    for (IdType e = 0; e < edges.size(); ++e) {
        if (edgeTypes[e] == VIA || edgeOverflow(e) == 0) continue;
        const uint64_t c = realOverflow(e);
        const Point a = tileIdToXYZ(edges[e].tile1), b = tileIdToXYZ(edges[e].tile2);
        const IdType z = edgeResourceLayer(e);
        out << "( " << a.x << " " << a.y << " " << a.z << " ) - ( " << b.x << " " << b.y << " "
            << b.z << " ) : " << c << " = <" << edgeUsages[e] << "-" << edgeCaps[e] << "> * <"
            << minWidths[z] << "+" << minSpacings[z] << ">\n";
        totalModOverflow += c;
        maxModOverflow = std::max(maxModOverflow, c);
    }
    out << "\ntotalModOverflow: " << totalModOverflow << "\nmaxModOverflow: " << maxModOverflow
        << "\n";
}
