#pragma once
// Memory helpers for the large arrays of a run (records read from the
// files, grid edges): their storage is advised to be backed by huge pages
// where the system allows it, since filling hundreds of megabytes otherwise
// takes one page fault per 4 KiB, which costs more than filling them.

#include <cstddef>
#include <vector>

// Advises the whole huge pages inside [data, data + bytes); nothing else.
void adviseHugePages(const void* data, size_t bytes);

// Reserves room for `count` entries in all and advises the storage.
template <typename T>
void reserveOnHugePages(std::vector<T>& list, size_t count) {
    list.reserve(count);
    adviseHugePages(list.data(), list.capacity() * sizeof(T));
}
