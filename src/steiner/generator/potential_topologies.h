#pragma once
// For every net of up to nine points in general position, the topologies
// whose wirelength vectors no other topology beats in every entry: whatever
// the gap sizes, a shortest tree is among them. Used by the table generator.
//
// A shortest tree either has a terminal of degree two or more, where it
// splits into shortest trees of two smaller nets sharing that terminal, or
// has every terminal as a leaf. By Hwang's theorem such a full tree over five
// or more terminals is a comb: a straight trunk whose legs reach the
// terminals in trunk order, with a pair of terminals at either end, one of
// them the extreme terminal and the other any terminal. So the sets of a
// degree follow from those of smaller degrees plus a few combs per axis.

#include <cstdint>
#include <vector>

#include "steiner/topology.h"

namespace steiner {

struct RatedTopology {
    WireVector vector;
    Topology topology;
};

typedef std::vector<RatedTopology> TopologySet;

class PotentialTopologies {
public:
    // Works through the degrees 2..maxDegree. For the last degree only the
    // class representatives (see symmetryClasses) are solved.
    explicit PotentialTopologies(int maxDegree);

    // The set of class c of degree k (3 <= k <= maxDegree), for its representative.
    const TopologySet& classSet(int k, uint32_t c) const;
    uint32_t classCount(int k) const { return uint32_t(representatives_[k].size()); }

private:
    void solveDegree(int k, bool expand);
    TopologySet solveNet(int k, const uint8_t* s) const;
    void expandClasses(int k);

    int maxDegree_;
    std::vector<uint32_t> classOf_[maxTableDegree + 1];
    std::vector<uint32_t> representatives_[maxTableDegree + 1];
    std::vector<TopologySet> classSets_[maxTableDegree + 1];
    // Every permutation's set, for the degrees below maxDegree.
    std::vector<TopologySet> netSets_[maxTableDegree + 1];
};

}  // namespace steiner
