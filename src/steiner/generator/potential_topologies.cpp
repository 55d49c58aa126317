#include "steiner/generator/potential_topologies.h"

#include <algorithm>

#include "core/assertions.h"

namespace steiner {

namespace {

// Pareto front of wirelength vectors; each candidate keeps a number that says
// how to build its topology, so only survivors are built.
class Front {
public:
    void insert(const WireVector& v, uint32_t recipe) {
        if (lastWinner_ < vectors_.size() && dominates(vectors_[lastWinner_], v)) return;
        for (size_t i = 0; i < vectors_.size(); ++i)
            if (dominates(vectors_[i], v)) {
                lastWinner_ = i;  // consecutive candidates tend to lose to the same one
                return;
            }
        size_t kept = 0;
        for (size_t i = 0; i < vectors_.size(); ++i)
            if (!dominates(v, vectors_[i])) {
                vectors_[kept] = vectors_[i];
                recipes_[kept++] = recipes_[i];
            }
        vectors_.resize(kept);
        recipes_.resize(kept);
        vectors_.push_back(v);
        recipes_.push_back(recipe);
    }
    const std::vector<WireVector>& vectors() const { return vectors_; }
    const std::vector<uint32_t>& recipes() const { return recipes_; }

private:
    std::vector<WireVector> vectors_;
    std::vector<uint32_t> recipes_;
    size_t lastWinner_ = 0;
};

// A subset of the net's points seen as a smaller net: its points' x ranks and
// its sorted y ranks in the whole net, and its set with every vector lifted
// to the whole net's gaps (a gap of the subset spans one or more gaps of the net).
struct Part {
    int size = 0;
    uint8_t xRank[maxTableDegree];
    uint8_t yRank[maxTableDegree];
    const TopologySet* set = nullptr;
    std::vector<WireVector> lifted;
};

WireVector lift(const WireVector& v, const Part& part, int k) {
    WireVector out{};
    const int m = part.size;
    for (int g = 0; g + 1 < m; ++g) {
        for (int x = part.xRank[g]; x < part.xRank[g + 1]; ++x) out[x] = v[g];
        for (int y = part.yRank[g]; y < part.yRank[g + 1]; ++y) out[k - 1 + y] = v[m - 1 + g];
    }
    return out;
}

void describePart(uint32_t mask, int k, const uint8_t* s, const std::vector<TopologySet>* sets,
                  Part& part) {
    int m = 0;
    uint8_t ys[maxTableDegree], sub[maxTableDegree];
    for (int i = 0; i < k; ++i)
        if (mask >> i & 1) {
            part.xRank[m] = uint8_t(i);
            ys[m++] = s[i];
        }
    part.size = m;
    std::copy(ys, ys + m, part.yRank);
    std::sort(part.yRank, part.yRank + m);
    for (int j = 0; j < m; ++j)
        sub[j] = uint8_t(std::lower_bound(part.yRank, part.yRank + m, ys[j]) - part.yRank);
    part.set = &sets[m][permutationIndex(sub, m)];
    part.lifted.clear();
    for (const RatedTopology& r : *part.set) part.lifted.push_back(lift(r.vector, part, k));
}

// The tree of part a and the tree of part b joined at the shared terminal:
// a new inner node sits between the terminal and its two former neighbours.
Topology joinAt(int pin, const Part& a, const Topology& ta, const Part& b, const Topology& tb,
                int k) {
    Topology t;
    t.k = k;
    int edges = 0, nextInner = k, neighbour[2];
    const Part* parts[2] = {&a, &b};
    const Topology* trees[2] = {&ta, &tb};
    for (int side = 0; side < 2; ++side) {
        const Part& p = *parts[side];
        int name[maxTopologyNodes];
        for (int i = 0; i < p.size; ++i) name[i] = p.xRank[i];
        for (int i = p.size; i < 2 * p.size - 2; ++i) name[i] = nextInner++;
        for (int e = 0; e < 2 * p.size - 3; ++e) {
            const int u = name[trees[side]->edge[e][0]], v = name[trees[side]->edge[e][1]];
            if (u == pin || v == pin) {
                neighbour[side] = u == pin ? v : u;
                continue;
            }
            t.edge[edges][0] = uint8_t(u);
            t.edge[edges++][1] = uint8_t(v);
        }
    }
    const int joint = nextInner;
    const int ends[3] = {pin, neighbour[0], neighbour[1]};
    for (int end : ends) {
        t.edge[edges][0] = uint8_t(joint);
        t.edge[edges++][1] = uint8_t(end);
    }
    TARVO_ASSERT(edges == t.edgeCount() && joint == 2 * k - 3);
    return t;
}

// A comb: leaves in the given order along a path of inner nodes, the first two
// and the last two leaves sharing the end nodes.
Topology comb(const uint8_t* leaves, int k) {
    Topology t;
    t.k = k;
    int edges = 0;
    auto link = [&](int u, int v) {
        t.edge[edges][0] = uint8_t(u);
        t.edge[edges++][1] = uint8_t(v);
    };
    for (int j = 0; j + 1 < k - 2; ++j) link(k + j, k + j + 1);
    link(k, leaves[0]);
    for (int j = 1; j < k - 1; ++j) link(k + j - 1, leaves[j]);
    link(2 * k - 3, leaves[k - 1]);
    return t;
}

// Combs along one axis (terminals given in that axis's order): the extreme
// terminals at the ends, any two others beside them, the rest in order.
void addCombs(const uint8_t* byAxis, int k, std::vector<Topology>& out) {
    for (int first = 1; first < k - 1; ++first)
        for (int last = 1; last < k - 1; ++last) {
            if (first == last) continue;
            uint8_t leaves[maxTableDegree];
            int n = 0;
            leaves[n++] = byAxis[0];
            leaves[n++] = byAxis[first];
            for (int j = 1; j < k - 1; ++j)
                if (j != first && j != last) leaves[n++] = byAxis[j];
            leaves[n++] = byAxis[last];
            leaves[n++] = byAxis[k - 1];
            out.push_back(comb(leaves, k));
        }
}

// Full trees worth trying: the star for three terminals, all three
// topologies for four, combs beyond.
std::vector<Topology> fullCandidates(int k, const uint8_t* s) {
    std::vector<Topology> out;
    if (k <= 4) {
        for (uint32_t code = 0; code < topologyCount(k); ++code) out.push_back(decodeTopology(code, k));
        return out;
    }
    uint8_t byX[maxTableDegree], byY[maxTableDegree];
    for (int i = 0; i < k; ++i) {
        byX[i] = uint8_t(i);
        byY[s[i]] = uint8_t(i);
    }
    addCombs(byX, k, out);
    addCombs(byY, k, out);
    return out;
}

// Recipes: a split is (pin, side mask, index in the first part's set, index in
// the second's); a full tree is its index among the full candidates, above splitBase.
const uint32_t splitBase = 1u << 31;

uint32_t splitRecipe(int pin, uint32_t side, size_t i, size_t j) {
    return uint32_t(pin) << 24 | side << 12 | uint32_t(i) << 6 | uint32_t(j);
}

}  // namespace

PotentialTopologies::PotentialTopologies(int maxDegree) : maxDegree_(maxDegree) {
    TARVO_ASSERT(maxDegree >= 3 && maxDegree <= maxTableDegree);
    Topology edge;
    edge.k = 2;
    edge.edge[0][0] = 0;
    edge.edge[0][1] = 1;
    WireVector unit{};
    unit[0] = unit[1] = 1;
    netSets_[2].assign(2, TopologySet{RatedTopology{unit, edge}});
    for (int k = 3; k <= maxDegree; ++k) solveDegree(k, k < maxDegree);
}

const TopologySet& PotentialTopologies::classSet(int k, uint32_t c) const {
    return classSets_[k][c];
}

void PotentialTopologies::solveDegree(int k, bool expand) {
    classOf_[k] = symmetryClasses(k, &representatives_[k]);
    for (uint32_t rep : representatives_[k]) {
        uint8_t s[maxTableDegree];
        permutationAt(rep, k, s);
        classSets_[k].push_back(solveNet(k, s));
    }
    if (expand) expandClasses(k);
}

// Every permutation gets its class's topologies with the leaves renamed by
// the symmetry, and vectors recomputed for it.
void PotentialTopologies::expandClasses(int k) {
    netSets_[k].resize(classOf_[k].size());
    for (uint32_t index = 0; index < classOf_[k].size(); ++index) {
        const uint32_t c = classOf_[k][index] >> 3;
        const int sym = int(classOf_[k][index] & 7);
        uint8_t rep[maxTableDegree], s[maxTableDegree], rank[maxTableDegree];
        permutationAt(representatives_[k][c], k, rep);
        applySymmetry(sym, rep, k, s, rank);
        for (const RatedTopology& r : classSets_[k][c]) {
            Topology t = r.topology;
            for (int e = 0; e < t.edgeCount(); ++e)
                for (uint8_t& end : t.edge[e])
                    if (end < k) end = rank[end];
            netSets_[k][index].push_back(RatedTopology{wirelengthVector(t, s), t});
        }
    }
}

TopologySet PotentialTopologies::solveNet(int k, const uint8_t* s) const {
    const uint32_t all = (1u << k) - 1;
    std::vector<Part> parts(size_t(1) << k);
    for (uint32_t mask = 1; mask < all; ++mask)
        if (__builtin_popcount(mask) >= 2) describePart(mask, k, s, netSets_, parts[mask]);

    Front front;
    for (int pin = 0; pin < k; ++pin) {
        const uint32_t rest = all & ~(1u << pin), lowest = rest & (0u - rest);
        // Each unordered split once: the first side holds the lowest other point.
        for (uint32_t side = rest & (rest - 1); side; side = (side - 1) & rest) {
            if (!(side & lowest)) continue;
            const Part& a = parts[side | 1u << pin];
            const Part& b = parts[(rest & ~side) | 1u << pin];
            for (size_t i = 0; i < a.lifted.size(); ++i)
                for (size_t j = 0; j < b.lifted.size(); ++j) {
                    WireVector sum;
                    for (size_t g = 0; g < sum.size(); ++g) sum[g] = uint8_t(a.lifted[i][g] + b.lifted[j][g]);
                    front.insert(sum, splitRecipe(pin, side, i, j));
                }
        }
    }
    const std::vector<Topology> full = fullCandidates(k, s);
    for (size_t i = 0; i < full.size(); ++i) front.insert(wirelengthVector(full[i], s), splitBase + uint32_t(i));

    // Sums only bound a joined tree's vector from above: rate the survivors
    // exactly and filter once more.
    Front exact;
    std::vector<Topology> built;
    for (uint32_t recipe : front.recipes()) {
        if (recipe >= splitBase) {
            built.push_back(full[recipe - splitBase]);
        } else {
            const int pin = int(recipe >> 24);
            const uint32_t side = recipe >> 12 & 0xfff, rest = all & ~(1u << pin);
            const Part& a = parts[side | 1u << pin];
            const Part& b = parts[(rest & ~side) | 1u << pin];
            built.push_back(joinAt(pin, a, (*a.set)[recipe >> 6 & 63].topology, b,
                                   (*b.set)[recipe & 63].topology, k));
        }
        exact.insert(wirelengthVector(built.back(), s), uint32_t(built.size() - 1));
    }
    TopologySet out;
    for (size_t i = 0; i < exact.recipes().size(); ++i)
        out.push_back(RatedTopology{exact.vectors()[i], built[exact.recipes()[i]]});
    return out;
}

}  // namespace steiner
