// Name look-ups while reading. The ordered map nodeNameToIdx is what the rest
// of the router uses; the readers look names up millions of times, so they
// use a flat open-addressing table over the node names instead.

#include "Tarvo.h"

namespace {

inline uint64_t hashName(std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

}  // namespace

void Tarvo::indexNodeNames() {
    if (indexedNodes == nodes.size() && !nodeNameSlots.empty()) return;
    size_t slots = 16;
    while (slots < 2 * nodes.size()) slots *= 2;
    nodeNameSlots.assign(slots, noId);
    const size_t mask = slots - 1;
    for (IdType i = 0; i < nodes.size(); ++i) {
        size_t s = hashName(nodes[i].name) & mask;
        while (nodeNameSlots[s] != noId && nodes[nodeNameSlots[s]].name != nodes[i].name)
            s = (s + 1) & mask;
        nodeNameSlots[s] = i;  // a repeated name maps to its last node
    }
    indexedNodes = static_cast<IdType>(nodes.size());
}

IdType Tarvo::findNode(std::string_view name) const {
    if (nodeNameSlots.empty()) return noId;
    const size_t mask = nodeNameSlots.size() - 1;
    for (size_t s = hashName(name) & mask;; s = (s + 1) & mask) {
        const IdType id = nodeNameSlots[s];
        if (id == noId || nodes[id].name == name) return id;
    }
}

void Tarvo::buildNodeNameMap() {
    for (IdType i = 0; i < nodes.size(); ++i) nodeNameToIdx.insert_or_assign(nodes[i].name, i);
}
