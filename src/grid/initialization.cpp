// The initialization sequence: from the parsed benchmark to a router ready
// for initial routing (grids, blockages, capacities, net points, subnets and
// the working orders), with its report.

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "steiner/steiner_tree.h"

namespace {

// The two-and-a-half-dimensional grid puts horizontal and vertical wires on
// two layers joined by vias. A design with one metal layer has no second
// layer and no vias: its one layer carries both directions, which is the
// two-dimensional grid.
void fitGridToOneLayer(TarvoParams& params, IdType numLayers) {
    if (!params.twoPointFiveD || numLayers > 1) return;
    std::cout << "Only one metal layer - routing in 2D." << std::endl;
    params.twoPointFiveD = false;
    params.twoD = true;
}

}  // namespace

void Tarvo::doInit() {
    rejectUnsupportedInit();
    fitGridToOneLayer(params, numLayers);
    indexNodeNets();
    std::cout << "building 'real' grid (not routing)" << std::endl;
    buildGridReal();
    std::cout << "putting in routing blockages on the real grid..." << std::endl;
    addBlockagesReal();
    std::cout << "building routing grid" << std::endl;
    buildGrid(true);
    // With an earlier run's routes, the moves are applied once they are read.
    if (params.readNewPL && !params.readSubNetState && params.readRunStateFile.empty())
        readPLUpdate(params.readNewPLFile);
    if (params.initialSteiner) std::cout << "Using Steiner trees instead of MSTs." << std::endl;
    IdType totalSubNets = 0, singlePointNets = 0;
    buildAllNets(totalSubNets, singlePointNets);
    // After the nets: the pin blockage counts the points they placed.
    std::cout << "fixing and normalizing routing capacities..." << std::endl;
    const unsigned countModified = normalizeCaps();
    std::cout << "modified a total of " << countModified << " edges" << std::endl;
    finalizeRoutingGrid();
    buildWorkingOrders();
    printInitReport(totalSubNets, singlePointNets);
}

// Runs that could never get a routing grid are refused before any work.
void Tarvo::rejectUnsupportedInit() const {
    if (!params.elevateBuffers) return;
    tarvo::fatalError(
        "Error: option -ElevateBuffers is not supported: such a run would have no routing grid.");
}

// For every node, the ascending nets with a pin on it (for placement updates).
void Tarvo::indexNodeNets() {
    indexPins();
    std::vector<IdType> pinsOnNode(nodes.size(), 0);
    for (IdType i = 0; i < nets.size(); ++i)
        for (IdType p = 0; p < nets[i].pins.size(); ++p) ++pinsOnNode[pinNode(i, p)];
    nodeIdToNetIdx.assign(nodes.size(), std::vector<IdType>());
    for (IdType n = 0; n < nodes.size(); ++n) nodeIdToNetIdx[n].reserve(pinsOnNode[n]);
    for (IdType i = 0; i < nets.size(); ++i)
        for (IdType p = 0; p < nets[i].pins.size(); ++p) nodeIdToNetIdx[pinNode(i, p)].push_back(i);
    for (auto& netList : nodeIdToNetIdx)
        netList.erase(std::unique(netList.begin(), netList.end()), netList.end());
}

void Tarvo::buildAllNets(IdType& totalSubNets, IdType& singlePointNets) {
    indexPins();
    for (IdType i = 0; i < nets.size(); ++i) {
        prefetchPinNodes(i);
        buildNet(i);
        totalSubNets += IdType(nets[i].subnets.size());
        if (nets[i].subnets.empty())
            ++singlePointNets;
        else
            ++routableNets;
    }
}

// In three dimensions the full grid becomes the routing grid; usages start
// at zero on whatever grid is routed.
void Tarvo::finalizeRoutingGrid() {
    if (params.threeD) routingGrid.exchange(fullGrid);
    edgeUsages.assign(edges.size(), 0);
    edgeCosts.assign(edges.size(), EdgeCost());
}

void Tarvo::buildWorkingOrders() {
    size_t totalSubNets = 0;
    for (const Net& net : nets) totalSubNets += net.subnets.size();
    fullorder.reserve(totalSubNets);
    fullnetorder.reserve(nets.size());
    for (IdType i = 0; i < nets.size(); ++i) {
        fullnetorder.push_back(i);
        for (IdType j = 0; j < nets[i].subnets.size(); ++j) fullorder.push_back(SubNetIdType(i, j));
    }
}

void Tarvo::printInitReport(IdType totalSubNets, IdType singlePointNets) const {
    std::cout << "Total HPWL              : " << calcHPWL() << std::endl;
    std::cout << "Routable nets           : " << routableNets << std::endl;
    std::cout << "Single-point nets       : " << singlePointNets << std::endl;
    std::cout << "Total number of nets    : " << nets.size() << std::endl;
    std::cout << std::endl;
    std::cout << "Routable nets           : " << routableNets << std::endl;
    std::cout << "  # of routable subnets : " << totalSubNets << std::endl;
    std::cout << std::endl;
    std::cout << "Finished initializing." << std::endl;
}
