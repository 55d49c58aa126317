// Node-name look-ups. The readers and the pin table look names up millions
// of times, so they use a flat open-addressing table over the node names,
// kept for the whole run, rather than the ordered map nodeNameToIdx.

#include <algorithm>
#include <cstring>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"
#include "io/sorted_name_map.h"

namespace {

inline uint64_t hashName(std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

inline uint8_t slotLength(std::string_view name) {
    return static_cast<uint8_t>(std::min<size_t>(name.size(), Tarvo::longNodeName));
}

}  // namespace

// The node is read only for a name longer than the slot holds.
bool Tarvo::slotHolds(const NodeNameSlot& slot, std::string_view name) const {
    if (slot.length != slotLength(name)) return false;
    if (std::memcmp(slot.name, name.data(), std::min(name.size(), sizeof(slot.name))) != 0) return false;
    return name.size() <= sizeof(slot.name) || nodes[slot.node].name == name;
}

void Tarvo::indexNodeNames() {
    if (indexedNodes == nodes.size() && !nodeNameSlots.empty()) return;
    size_t slots = 16;
    while (slots < 2 * nodes.size()) slots *= 2;
    NodeNameSlot empty = {};
    empty.node = noId;
    reserveRecords(nodeNameSlots, slots);
    nodeNameSlots.assign(slots, empty);
    repeatedNodeNames = false;
    const size_t mask = slots - 1;
    for (IdType i = 0; i < nodes.size(); ++i) {
        const std::string& name = nodes[i].name;
        size_t s = hashName(name) & mask;
        for (; nodeNameSlots[s].node != noId; s = (s + 1) & mask) {
            if (!slotHolds(nodeNameSlots[s], name)) continue;
            repeatedNodeNames = true;
            break;
        }
        NodeNameSlot& slot = nodeNameSlots[s];
        slot.node = i;  // a repeated name maps to its last node
        slot.length = slotLength(name);
        std::memcpy(slot.name, name.data(), std::min(name.size(), sizeof(slot.name)));
    }
    indexedNodes = static_cast<IdType>(nodes.size());
}

IdType Tarvo::findNode(std::string_view name) const {
    if (nodeNameSlots.empty()) return noId;
    const size_t mask = nodeNameSlots.size() - 1;
    for (size_t s = hashName(name) & mask;; s = (s + 1) & mask) {
        const NodeNameSlot& slot = nodeNameSlots[s];
        if (slot.node == noId) return noId;
        if (slotHolds(slot, name)) return slot.node;
    }
}

void Tarvo::prefetchNodeSlot(std::string_view name) const {
    if (!nodeNameSlots.empty()) __builtin_prefetch(&nodeNameSlots[hashName(name) & (nodeNameSlots.size() - 1)]);
}

// Placement files normally list the nodes in nodes-file order, so the node
// at the line's own position is tried first; that shortcut is only sound
// while every name is unique.
IdType Tarvo::findListedNode(size_t position, std::string_view name) const {
    if (!repeatedNodeNames && position < nodes.size() && nodes[position].name == name)
        return static_cast<IdType>(position);
    return findNode(name);
}

void Tarvo::buildNodeNameMap() {
    fillNameMap(nodeNameToIdx, 0, static_cast<IdType>(nodes.size()),
                [this](IdType i) -> const std::string& { return nodes[i].name; }, true);
}
