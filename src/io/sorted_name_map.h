#pragma once
// Fills an ordered name map from a million names at once. Inserting them one
// by one descends the tree with a string comparison at every level; sorting
// them first lets every insertion land at the end of the tree in constant
// time, and leaves the map's nodes in key order in memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "io/bookshelf_reader.h"

namespace sorted_name_map {

// A name with its first 16 bytes as two big-endian words, so that most
// comparisons need no string access.
struct Key {
    uint64_t head[2];
    const std::string* name;
    uint32_t id;
};

inline uint64_t bigEndianWord(const char* bytes, size_t size) {
    unsigned char word[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(word, bytes, std::min<size_t>(size, 8));
    uint64_t value = 0;
    for (unsigned char b : word) value = (value << 8) | b;
    return value;
}

inline Key keyOf(const std::string& name, uint32_t id) {
    const size_t rest = name.size() > 8 ? name.size() - 8 : 0;
    return Key{{bigEndianWord(name.data(), name.size()), bigEndianWord(name.data() + 8, rest)}, &name, id};
}

// Name order (as std::string compares), then id order.
inline bool keyLess(const Key& a, const Key& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const int c = a.name->compare(*b.name);
    return c != 0 ? c < 0 : a.id < b.id;
}

inline bool sameName(const Key& a, const Key& b) {
    return a.head[0] == b.head[0] && a.head[1] == b.head[1] && *a.name == *b.name;
}

}  // namespace sorted_name_map

// Enters the names nameOf(i), i in [first, last), with their index. With
// lastWins a repeated name maps to its last index and replaces an entry
// already in the map; otherwise the first index is kept and so is an entry
// already there.
template <typename NameOf>
void fillNameMap(std::map<std::string, uint32_t>& map, uint32_t first, uint32_t last, NameOf nameOf,
                 bool lastWins) {
    using namespace sorted_name_map;
    std::vector<Key> keys;
    reserveRecords(keys, last - first);
    for (uint32_t i = first; i < last; ++i) keys.push_back(keyOf(nameOf(i), i));
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return keyLess(a, b); });
    for (size_t k = 0; k < keys.size(); ++k) {
        if (lastWins) {
            while (k + 1 < keys.size() && sameName(keys[k], keys[k + 1])) ++k;
            map.insert_or_assign(map.end(), *keys[k].name, keys[k].id);
        } else {
            map.try_emplace(map.end(), *keys[k].name, keys[k].id);
            while (k + 1 < keys.size() && sameName(keys[k], keys[k + 1])) ++k;
        }
    }
}
