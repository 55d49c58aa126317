// The best routing seen so far: a copy of every net's subnets, and the
// wholesale rebuild of the routing state from that copy.

#include "Tarvo.h"

void Tarvo::saveSolution() {
    savedOverflow = totalOverflow;
    savedWL = double(totalSegments) + double(totalVias) * params.viaFactor;
    savedSoln.resize(nets.size());
    for (IdType i = 0; i < nets.size(); ++i) savedSoln[i] = nets[i].subnets;
}

void Tarvo::reinstateSavedSolution() {
    totalOverflow = overfullEdges = totalSegments = totalVias = 0;
    std::fill(edgeUsages.begin(), edgeUsages.end(), CapType(0));
    for (Edge& edge : edges) edge.subnets.clear();
    for (IdType i = 0; i < nets.size(); ++i) {
        numSegments[i] = numVias[i] = 0;
        nets[i].subnets.clear();
        nets[i].hashedSegments.clear();
        nets[i].gCells.clear();
    }

    // Every derived count is rebuilt by re-adding the saved segments.
    const IdType savedNets = IdType(std::min(savedSoln.size(), nets.size()));
    for (IdType j = 0; j < savedNets; ++j) {
        const std::vector<SubNet>& saved = savedSoln[j];
        nets[j].subnets = saved;
        for (IdType n = 0; n < saved.size(); ++n) {
            nets[j].subnets[n].segments.clear();
            for (IdType e : saved[n].segments) addSegment(SubNetIdType(j, n), e);
        }
    }
}
