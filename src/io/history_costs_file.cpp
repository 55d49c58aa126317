// The history-cost change file: the CPU time spent so far and every planar
// routing edge whose history cost or factor left its default, so that a
// later run resumes the negotiation where this one stopped.

#include <iostream>
#include <utility>
#include <vector>

#include "Tarvo.h"
#include "io/output_file.h"
#include "io/state_file_reader.h"

namespace {

bool costChanged(EdgeType type, const EdgeCost& cost) {
    const EdgeCost defaults;
    return type != VIA &&
           (cost.historyCost != defaults.historyCost || cost.factor != defaults.factor);
}

char planarLetter(EdgeType type) {
    TARVO_ASSERT(type == HORIZ || type == VERT);
    return type == HORIZ ? 'H' : 'V';
}

}  // namespace

void Tarvo::writeHistoryCostsChange(const std::string& filename) {
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << "Cannot open `" << filename << "' for writing" << std::endl;
        return;
    }
    std::cout << "writing " << filename << " ..." << std::endl;
    // The run's seconds on the cost's clock, plus those of earlier runs.
    const double curSecs = clockSeconds() + timeOffset;
    // After layer assignment the routing grid is the layered one, which has
    // no history; the negotiation's grid keeps it.
    const GcellGrid& grid = negotiatedGrid();
    unsigned numEdgesChanged = 0;
    for (IdType e = 0; e < grid.edges.size(); ++e)
        if (costChanged(grid.edgeTypes[e], grid.edgeCosts[e])) ++numEdgesChanged;
    {
        OutputStream out(file);
        out << curSecs << ' ' << numEdgesChanged << '\n';
        for (IdType e = 0; e < grid.edges.size(); ++e) {
            const EdgeCost& cost = grid.edgeCosts[e];
            if (!costChanged(grid.edgeTypes[e], cost)) continue;
            const Point p = tileIdToXYZ(grid.edges[e].tile1);
            out << '(' << p.x << ' ' << p.y << ' ' << p.z << ')' << planarLetter(grid.edgeTypes[e])
                << '<' << cost.historyCost << ' ' << cost.factor << ">\n";
        }
    }
    std::cout << "Increased factor or history costs on " << numEdgesChanged << " edges."
              << std::endl;
    file.finishOrReport();
}

// A file that is not there yet (a placer's first call names the file its
// last call will write) leaves the default costs; one that is there but no
// file to read is an error like any other.
bool Tarvo::readHistoryCostsChange(const std::string& filename) {
    InputFile file(filename);
    if (!file.isOpen()) {
        file.stopIfRefused();
        std::cout << "Cannot open `" << filename << "' for reading" << std::endl;
        return false;
    }
    TARVO_ASSERT(tiles.size() >= 1);
    TARVO_ASSERT(!params.twoPointFiveD || tiles.size() >= 2);
    StateFileReader in(std::move(file));

    in.requireLine([] { return std::string("the CPU seconds and the number of changed edges"); });
    const double seconds = in.readReal("the CPU seconds");
    const uint32_t count =
        uint32_t(in.readUnsigned("the number of changed edges", StateFileReader::maxCount));
    in.expectLineEnd();
    std::cout << "updating " << count << " edges" << std::endl;

    // Checked whole before any cost is set; a later line for the same edge
    // wins, as it would when set in order.
    std::vector<std::pair<IdType, EdgeCost>> changes;
    for (uint32_t k = 0; k < count; ++k) {
        in.requireLine([k, count] {
            return "changed edge " + std::to_string(k + 1) + " of " + std::to_string(count);
        });
        const StateSegment s = readStateSegment(in);
        if (s.letter != 'H' && s.letter != 'V')
            in.fail(std::string("unknown edge letter `") + s.letter + "' (H or V expected)");
        const IdType edgeId = stateSegmentEdge(*this, in, s);
        in.expectChar('<', "the opening bracket");
        EdgeCost cost;
        cost.historyCost = HistCostType(in.readReal("the history cost"));
        cost.factor = HistCostType(in.readReal("the factor"));
        in.expectChar('>', "the closing bracket");
        in.expectLineEnd();
        changes.emplace_back(edgeId, cost);
    }
    in.expectFileEnd();

    timeOffset = seconds;
    for (const auto& change : changes) edgeCosts[change.first] = change.second;
    return true;
}
