#include "steiner/topology_tables.h"

#include <cstring>
#include <vector>

#include "core/assertions.h"
#include "steiner/topology_table_text.h"

namespace steiner {

namespace {

// Each class is one block of 16-byte slots, so that a look-up touches few
// cache lines: a header whose first byte is the number n of topologies, their
// n vectors, then their rooted forms two to a slot.
struct DegreeTable {
    std::vector<uint32_t> blockOf;  // permutation -> (header slot << 3 | sym)
    std::vector<InnerVector> slots;
};

class TextReader {
public:
    TextReader() {
        for (int i = 0; i < 64; ++i) value_[uint8_t(tableDigits[i])] = uint8_t(i);
    }
    uint32_t read(int digits) {
        TARVO_ASSERT(at_ + size_t(digits) <= topologyTableTextSize);
        uint32_t v = 0;
        for (int i = 0; i < digits; ++i) v |= uint32_t(value_[uint8_t(topologyTableText[at_++])]) << (6 * i);
        return v;
    }
    bool atEnd() const { return at_ == topologyTableTextSize; }
    size_t position() const { return at_; }
    void seek(size_t at) { at_ = at; }

private:
    uint8_t value_[256] = {};
    size_t at_ = 0;
};

InnerVector innerPart(const WireVector& v, int k) {
    InnerVector inner{};
    for (int g = 1; g < k - 2; ++g) {
        inner[g - 1] = v[g];
        inner[k - 4 + g] = v[k - 1 + g];
    }
    return inner;
}

void readClass(int k, uint32_t representative, TextReader& text, DegreeTable& table) {
    uint8_t s[maxTableDegree];
    permutationAt(representative, k, s);
    const uint32_t count = text.read(2);
    TARVO_ASSERT(count >= 1 && count < 256);
    InnerVector header{};
    header[0] = uint8_t(count);
    table.slots.push_back(header);
    std::vector<uint64_t> rooted;
    for (uint32_t i = 0; i < count; ++i) {
        rooted.push_back(packRooted(decodeTopology(text.read(3), k)));
        table.slots.push_back(innerPart(wirelengthVector(rooted.back(), k, s), k));
    }
    rooted.resize((count + 1) / 2 * 2, 0);
    for (size_t i = 0; i < rooted.size(); i += 2) {
        InnerVector pair;
        std::memcpy(pair.data(), &rooted[i], 16);
        table.slots.push_back(pair);
    }
}

// The number of slots the degree's classes take, read ahead: the table is
// allocated once at its size.
size_t slotsNeeded(size_t classes, TextReader& text) {
    const size_t start = text.position();
    size_t slots = 0;
    for (size_t c = 0; c < classes; ++c) {
        const uint32_t count = text.read(2);
        slots += 1 + count + (count + 1) / 2;
        text.seek(text.position() + 3 * count);
    }
    text.seek(start);
    return slots;
}

void readDegree(int k, TextReader& text, DegreeTable& table) {
    std::vector<uint32_t> representatives;
    table.blockOf = symmetryClasses(k, &representatives);
    table.slots.reserve(slotsNeeded(representatives.size(), text));
    std::vector<uint32_t> header;
    for (uint32_t rep : representatives) {
        header.push_back(uint32_t(table.slots.size()));
        readClass(k, rep, text, table);
    }
    TARVO_ASSERT(table.slots.size() < (size_t(1) << 29));
    for (uint32_t& entry : table.blockOf) entry = header[entry >> 3] << 3 | (entry & 7);
}

struct Tables {
    DegreeTable degree[maxTableDegree + 1];

    Tables() {
        TextReader text;
        for (int k = firstTableDegree; k <= maxTableDegree; ++k) readDegree(k, text, degree[k]);
        TARVO_ASSERT(text.atEnd());
    }
};

const Tables& tables() {
    static const Tables built;
    return built;
}

}  // namespace

void prepareTopologyTables() { tables(); }

TableLookup lookupTopologies(int k, uint32_t permutation) {
    const DegreeTable& table = tables().degree[k];
    const uint32_t block = table.blockOf[permutation];
    const InnerVector* header = &table.slots[block >> 3];
    const InnerVector* first = header + 1;
    const InnerVector* end = first + (*header)[0];
    // The block is read whole: ask for its lines before the net is priced.
    for (const InnerVector* line = header; line < end + (*header)[0] / 2 + 1; line += 4)
        __builtin_prefetch(line);
    return TableLookup{first, end, end->data(), int(block & 7)};
}

void prefetchTopologies(int k, uint32_t permutation) {
    __builtin_prefetch(&tables().degree[k].blockOf[permutation]);
}

}  // namespace steiner
