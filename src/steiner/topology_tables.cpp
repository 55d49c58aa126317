#include "steiner/topology_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/assertions.h"
#include "steiner/topology_table_text.h"

namespace steiner {

namespace {

// A degree's tables: every symmetry class is one block of 16-byte slots, so
// that a look-up touches few cache lines: a header whose first byte is the
// number n of topologies, their n vectors, then their rooted forms two to a
// slot. A class is decoded from the text on its first look-up; until then
// its header is zero. The slots are allocated zeroed and untouched, so only
// the classes a run uses take memory.
struct ClassText {
    uint32_t slot;            // its header slot
    uint32_t text;            // where its entries start in the text
    uint32_t representative;  // its position sequence
};

struct FreeSlots {
    void operator()(InnerVector* p) const { std::free(p); }
};

struct DegreeTable {
    std::vector<uint32_t> blockOf;  // permutation -> (header slot << 3 | sym)
    std::vector<ClassText> classes;  // by ascending slot
    std::unique_ptr<InnerVector[], FreeSlots> slots;
};

class TextReader {
public:
    explicit TextReader(size_t at) : at_(at) {}
    uint32_t read(int digits) {
        TARVO_ASSERT(at_ + size_t(digits) <= topologyTableTextSize);
        uint32_t v = 0;
        for (int i = 0; i < digits; ++i)
            v |= uint32_t(digitValues()[uint8_t(topologyTableText[at_++])]) << (6 * i);
        return v;
    }
    size_t position() const { return at_; }
    void skip(size_t digits) { at_ += digits; }

private:
    static const uint8_t* digitValues() {
        static const struct Values {
            uint8_t of[256] = {};
            Values() {
                for (int i = 0; i < 64; ++i) of[uint8_t(tableDigits[i])] = uint8_t(i);
            }
        } values;
        return values.of;
    }
    size_t at_;
};

InnerVector innerPart(const WireVector& v, int k) {
    InnerVector inner{};
    for (int g = 1; g < k - 2; ++g) {
        inner[g - 1] = v[g];
        inner[k - 4 + g] = v[k - 1 + g];
    }
    return inner;
}

void decodeClass(int k, const ClassText& c, InnerVector* header) {
    uint8_t s[maxTableDegree];
    permutationAt(c.representative, k, s);
    TextReader text(c.text);
    const uint32_t count = text.read(2);
    TARVO_ASSERT(count >= 1 && count < 256);
    InnerVector* vectors = header + 1;
    uint8_t* rootedForms = vectors[count].data();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t rooted = packRooted(decodeTopology(text.read(3), k));
        std::memcpy(rootedForms + 8 * i, &rooted, 8);
        vectors[i] = innerPart(wirelengthVector(rooted, k, s), k);
    }
    (*header)[0] = uint8_t(count);  // last: the class is ready
}

// The classes' places in the text and in the slots, and the blocks of every
// position sequence; no class is decoded.
void indexDegree(int k, DegreeTable& table) {
    std::vector<uint32_t> representatives;
    table.blockOf = symmetryClasses(k, &representatives);
    TextReader text(topologyTableDegreeStart[k - firstTableDegree]);
    table.classes.reserve(representatives.size());
    size_t slots = 0;
    for (uint32_t rep : representatives) {
        table.classes.push_back(ClassText{uint32_t(slots), uint32_t(text.position()), rep});
        const uint32_t count = text.read(2);
        slots += 1 + count + (count + 1) / 2;
        text.skip(3 * size_t(count));
    }
    TARVO_ASSERT(text.position() == topologyTableDegreeStart[k - firstTableDegree + 1]);
    TARVO_ASSERT(slots < (size_t(1) << 29));
    table.slots.reset(static_cast<InnerVector*>(std::calloc(slots, sizeof(InnerVector))));
    if (!table.slots) throw std::bad_alloc();
    for (uint32_t& entry : table.blockOf)
        entry = table.classes[entry >> 3].slot << 3 | (entry & 7);
}

DegreeTable& degreeTable(int k) {
    static DegreeTable degree[maxTableDegree + 1];
    DegreeTable& table = degree[k];
    if (table.blockOf.empty()) indexDegree(k, table);
    return table;
}

// The class whose block starts at the header slot.
const ClassText& classAt(const DegreeTable& table, uint32_t slot) {
    const auto after = std::upper_bound(
        table.classes.begin(), table.classes.end(), slot,
        [](uint32_t s, const ClassText& c) { return s < c.slot; });
    TARVO_ASSERT(after != table.classes.begin() && (after - 1)->slot == slot);
    return *(after - 1);
}

}  // namespace

void decodeAllTopologyTables() {
    for (int k = firstTableDegree; k <= maxTableDegree; ++k) {
        DegreeTable& table = degreeTable(k);
        for (const ClassText& c : table.classes)
            if (table.slots[c.slot][0] == 0) decodeClass(k, c, &table.slots[c.slot]);
    }
}

TableLookup lookupTopologies(int k, uint32_t permutation) {
    DegreeTable& table = degreeTable(k);
    const uint32_t block = table.blockOf[permutation];
    InnerVector* header = &table.slots[block >> 3];
    if ((*header)[0] == 0) decodeClass(k, classAt(table, block >> 3), header);
    const InnerVector* first = header + 1;
    const InnerVector* end = first + (*header)[0];
    // The block is read whole: ask for its lines before the net is priced.
    for (const InnerVector* line = header; line < end + (*header)[0] / 2 + 1; line += 4)
        __builtin_prefetch(line);
    return TableLookup{first, end, end->data(), int(block & 7)};
}

void prefetchTopologies(int k, uint32_t permutation) {
    __builtin_prefetch(&degreeTable(k).blockOf[permutation]);
}

}  // namespace steiner
