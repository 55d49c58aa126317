// The placement update: a placer that moved some cells hands over its new
// placement; the moved nodes take their new positions and, when the previous
// run's routes were imported, only the nets of the moved nodes are rebuilt
// and routed again.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "io/placement_update.h"

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "io/bookshelf_reader.h"
#include "io/placement_check.h"

namespace {

// Fails unless every pin of the movable node `id', moved to `outline', lies
// on the routing grid.
void checkPinsOnGrid(const Tarvo& router, BookshelfReader& in, IdType id, const Shape& outline) {
    TARVO_ASSERT(router.nodeIdToNetIdx.size() == router.nodes.size());
    for (IdType netId : router.nodeIdToNetIdx[id]) {
        const std::vector<Pin>& pins = router.nets[netId].pins;
        for (IdType k = 0; k < pins.size(); ++k) {
            if (router.pinNode(netId, k) != id) continue;
            const DiePoint at = pinPosition(outline, pins[k]);
            if (!onRoutingGrid(router, at))
                in.fail(offGridPinFault(router, router.nodes[id], outline, at));
        }
    }
}

// Reads the whole file and checks it before any node moves: one line per
// node, each node once, after a header line and comment or empty lines.
// Returns the nodes whose position changes, in file order.
std::vector<NodeMove> readMoves(Tarvo& router, InputFile&& file) {
    BookshelfReader in(std::move(file));
    in.skipLine();
    in.skipCommentAndEmptyLines();
    router.indexNodeNames();

    const size_t numNodes = router.nodes.size();
    std::vector<uint32_t> listedOnLine(numNodes, 0);
    std::vector<NodeMove> moves;
    for (size_t i = 0; i < numNodes; ++i) {
        const std::string_view name = in.nextToken();
        if (name.empty()) in.failShort(i, numNodes, "node lines");
        const IdType id = router.findListedNode(i, name);
        if (id == noId) {
            std::cout << name << std::endl;
            in.fail("no node of the nodes file is named " + quoted(name));
        }
        // Naming a node twice leaves another node out of the file.
        if (listedOnLine[id] != 0)
            in.fail("node " + quoted(name) + " is already placed on line " +
                    std::to_string(listedOnLine[id]));
        listedOnLine[id] = in.tokenLine();
        const double x = in.readCoordinate("the x coordinate");
        const double y = in.readCoordinate("the y coordinate");
        in.skipLine();

        const Node& node = router.nodes[id];
        if (x == node.shapes[0].lowerLeftX && y == node.shapes[0].lowerLeftY) continue;
        // The blockages and capacities of fixed nodes were derived from
        // where they stand; they cannot follow a move.
        if (node.type != MOVEABLE)
            in.fail("fixed node " + quoted(name) + " cannot move");
        Shape outline = node.shapes[0];
        outline.lowerLeftX = x;
        outline.lowerLeftY = y;
        checkPinsOnGrid(router, in, id, outline);
        moves.push_back({id, x, y});
    }
    return moves;
}

}  // namespace

std::vector<NodeMove> readPlacementMoves(Tarvo& router, const std::string& filename) {
    InputFile file =
        InputFile::openOrStop(filename, "cannot open `" + filename + "' for reading ");
    std::cout << "reading from " << filename << " ..." << std::endl;
    return readMoves(router, std::move(file));
}

void applyNodeMove(Tarvo& router, const NodeMove& move) {
    Shape& outline = router.nodes[move.node].shapes[0];
    std::cout << "node " << router.nodes[move.node].name << " has changed from "
              << outline.lowerLeftX << "," << outline.lowerLeftY << " to " << move.x << ","
              << move.y << std::endl;
    outline.lowerLeftX = move.x;
    outline.lowerLeftY = move.y;
}

void Tarvo::readPLUpdate(const std::string& filename) {
    const std::vector<NodeMove> moves = readPlacementMoves(*this, filename);

    std::vector<IdType> updateList;
    for (const NodeMove& move : moves) {
        applyNodeMove(*this, move);
        updateList.push_back(move.node);
    }
    // During initialization the nets are built afterwards, from the new positions.
    if (updateList.empty() || !params.readSubNetState) return;

    std::vector<IdType> theNets;
    for (IdType node : updateList) {
        std::cout << "updating node " << nodes[node].name << std::endl;
        for (IdType netId : nodeIdToNetIdx[node]) {
            std::cout << "pushing back net " << netId << std::endl;
            theNets.push_back(netId);
        }
    }
    std::sort(theNets.begin(), theNets.end());
    theNets.erase(std::unique(theNets.begin(), theNets.end()), theNets.end());

    printMovedNets(theNets);
    doRestructure(theNets);
    doRouteNets(theNets);
}

// The nets about to be rebuilt: the points of their old build and their
// pins at the new positions.
void Tarvo::printMovedNets(const std::vector<IdType>& theNets) const {
    std::cout << "original net info: " << std::endl;
    for (IdType netId : theNets) {
        const Net& theNet = nets[netId];
        std::cout << theNet.name << " with " << theNet.pins.size() << " pins and "
                  << theNet.points.size() << " points." << std::endl;
        for (size_t k = 0; k < theNet.points.size(); ++k) {
            const Point& p = theNet.points[k];
            std::cout << "pin " << k << ": " << p.x << "," << p.y << "," << p.z << std::endl;
        }
        for (IdType k = 0; k < theNet.pins.size(); ++k) {
            const PinLoc p = getPinLoc(netId, k);
            std::cout << "pin " << k << ": " << p.x << "," << p.y << "," << p.z << std::endl;
        }
    }
}
