/*
 * Numbers permutations in lexicographic order and groups them by the square's symmetries. The
 * grouping walks the indices upwards, unpacks each one not yet classed, and ranks its eight images
 * to find the slots to fill, so ranking and unranking must stay exact inverses.
 */
#include "steiner/position_sequence.h"

namespace steiner {

uint32_t factorial(int k) {
    uint32_t f = 1;
    for (int i = 2; i <= k; ++i) f *= uint32_t(i);
    return f;
}

// Lehmer code: digit i counts the later values smaller than s[i].
// Counted by comparisons, which need no population-count instruction.
uint32_t permutationIndex(const uint8_t* s, int k) {
    uint32_t index = 0;
    for (int i = 0; i < k; ++i) {
        uint32_t smallerLater = 0;
        for (int j = i + 1; j < k; ++j) smallerLater += s[j] < s[i];
        // Mixed radix, as digit i has k - i possible values: 2,0,1 has digits 2,0,0 and index (2 *
        // 2 + 0) * 1 + 0 = 4.
        index = index * uint32_t(k - i) + smallerLater;
    }
    return index;
}

void permutationAt(uint32_t index, int k, uint8_t* s) {
    int digit[maxTableDegree];
    for (int i = k - 1; i >= 0; --i) {
        digit[i] = int(index % uint32_t(k - i));
        index /= uint32_t(k - i);
    }
    uint32_t used = 0;
    for (int i = 0; i < k; ++i) {
        int v = 0;
        // Takes the unused value with digit[i] unused ones below it.
        for (int skip = digit[i];; ++v)
            if (!(used >> v & 1) && skip-- == 0) break;
        s[i] = uint8_t(v);
        used |= 1u << v;
    }
}

// out must not overlap s, which is still read while out is filled out of order.
void applySymmetry(int sym, const uint8_t* s, int k, uint8_t* out, uint8_t* rankAfter) {
    for (int i = 0; i < k; ++i) {
        int x = i, y = s[i];
        if (sym & symSwap) {
            const int t = x;
            x = y;
            y = t;
        }
        if (sym & symFlipX) x = k - 1 - x;
        if (sym & symFlipY) y = k - 1 - y;
        out[x] = uint8_t(y);
        rankAfter[i] = uint8_t(x);
    }
}

std::vector<uint32_t> symmetryClasses(int k, std::vector<uint32_t>* representatives) {
    const uint32_t unset = ~0u;
    std::vector<uint32_t> classOf(factorial(k), unset);
    uint32_t classes = 0;
    for (uint32_t index = 0; index < classOf.size(); ++index) {
        if (classOf[index] != unset) continue;
        uint8_t s[maxTableDegree], image[maxTableDegree], ranks[maxTableDegree];
        permutationAt(index, k, s);
        for (int sym = 0; sym < 8; ++sym) {
            applySymmetry(sym, s, k, image, ranks);
            uint32_t& slot = classOf[permutationIndex(image, k)];
            // A symmetric permutation is reached by several syms; the first is kept, so a
            // representative has sym 0.
            if (slot == unset) slot = classes << 3 | uint32_t(sym);
        }
        if (representatives) representatives->push_back(index);
        ++classes;
    }
    return classOf;
}

}  // namespace steiner
