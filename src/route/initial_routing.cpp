// The first routing of every subnet, the rip-up periods of the subnets, and
// the re-routing of nets whose routes were removed.

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "Tarvo.h"

void Tarvo::doInitialRouting() {
    iterations = 0;
    // A via of a flattened grid stands for half the layer stack.
    if (params.twoD || params.twoPointFiveD) params.viaFactor = numLayers * 0.5 * params.viaFactor;
    calcModulusAggressive();
    if (params.inevitable) {
        std::cout << "calculating inevitable caps" << std::endl;
        calcInevitable();
    }
    std::cout << "routing all " << fullorder.size() << " subnets" << std::endl;

    DLMCost cost(*this);
    if (params.initialSteiner)
        routeSubNetsSteiner(true, cost);
    else
        routeSubNets(true, cost);

    printStatistics(true, false);
    std::cout << std::endl;
    printShapeStats();
    checkWeakCostFunction();
}

double Tarvo::maxOverflowRatio() const {
    double maxRatio = 0.0;
    for (IdType e = 0; e < edges.size(); ++e) {
        if (edgeUsages[e] <= edgeCaps[e]) continue;
        const double ratio = double(edgeUsages[e]) / double(edgeCaps[e]);
        maxRatio = std::max(maxRatio, ratio);
    }
    return maxRatio;
}

void Tarvo::checkWeakCostFunction() {
    const double ratio = maxOverflowRatio();
    if (ratio < 5.0) return;
    std::cout << "Maximum overflow ratio is " << ratio << " switching to weaker cost function"
              << std::endl;
    params.weakCostFunction = true;
}

void Tarvo::calcModulusAggressive() { setModulus(true); }

void Tarvo::calcModulusNorm() { setModulus(false); }

// The rip-up period of every subnet grows with its box area relative to the
// average box, and, for the aggressive form, with the box's aspect ratio.
void Tarvo::setModulus(bool aspectRatio) {
    if (nets.empty()) return;
    uint64_t totalSubNets = 0, totalArea = 0;
    for (const Net& theNet : nets) {
        for (const SubNet& snet : theNet.subnets) {
            const Point& a = theNet.points[snet.one];
            const Point& b = theNet.points[snet.two];
            totalArea += uint64_t(std::abs(a.x - b.x) + 1) * uint64_t(std::abs(a.y - b.y) + 1);
            ++totalSubNets;
        }
    }
    if (totalSubNets == 0) return;
    const double avgArea = double(totalArea) / double(totalSubNets);

    for (Net& theNet : nets) {
        for (SubNet& snet : theNet.subnets) {
            const Point& a = theNet.points[snet.one];
            const Point& b = theNet.points[snet.two];
            const double xspan = std::abs(a.x - b.x) + 1, yspan = std::abs(a.y - b.y) + 1;
            double ratio = xspan * yspan / avgArea;
            if (aspectRatio) ratio *= std::max(xspan, yspan) / std::min(xspan, yspan);
            ratio = std::min(params.ratioCap, std::max(1.0, ratio));
            // The period fits 7 bits and must never be 0: the rip-up loop
            // divides by it.
            snet.modulus = ratio >= 127.0 ? 127u : ratio >= 1.0 ? unsigned(ratio) : 1u;
        }
    }
}

// An internal error unless every subnet of the net is unrouted and bare and
// the net touches no gcell.
void Tarvo::checkNetUnrouted(IdType netId) const {
    const Net& theNet = nets[netId];
    for (IdType j = 0; j < theNet.subnets.size(); ++j) {
        const SubNet& snet = theNet.subnets[j];
        if (snet.routed) {
            std::cout << "net " << theNet.name << ", " << netId << "," << j << " is routed" << std::endl;
            std::cout << "numsegments: " << snet.segments.size() << std::endl;
            for (IdType e : snet.segments) {
                const Point a = tileIdToXYZ(edges[e].tile1), b = tileIdToXYZ(edges[e].tile2);
                std::cout << a.x << "," << a.y << "," << a.z << " --> " << b.x << "," << b.y << ","
                          << b.z << std::endl;
            }
        }
        TARVO_ASSERT(!snet.routed);
        TARVO_ASSERT(snet.segments.size() == 0);
    }
    TARVO_ASSERT(theNet.gCells.size() == 0);
}

void Tarvo::doRouteNets(const std::vector<IdType>& theNets) {
    for (IdType netId : theNets) checkNetUnrouted(netId);

    // The empty rectangle: the bounded attempt covers just the end points.
    const SearchRequest request = noExtraBox();
    DLMCost cost(*this);
    for (IdType netId : theNets) {
        // A net listed twice would come round routed.
        checkNetUnrouted(netId);
        for (IdType j = 0; j < nets[netId].subnets.size(); ++j) {
            std::cout << "rerouting " << netId << "," << j << std::endl;
            routeSubNet(SubNetIdType(netId, j), request, cost);
            const SubNet& snet = nets[netId].subnets[j];
            TARVO_ASSERT(snet.routed);
        }
    }
}
