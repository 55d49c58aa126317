#pragma once
// A multiset of 32-bit values (a net's edges, a net's gcells) with a count
// per value, read in ascending value order.
//
// One vector holds a sorted run of (value, count) entries and, after it, a
// short sorted tail of values new to the set. A value whose count falls to 0
// stays in the run as a hole instead of closing the gap. Once the tail and
// the holes together pass about the square root of the run's length, the
// tail is merged into the run and the holes are dropped. A change then moves
// about that many entries rather than half the set: a net of thousands of
// pins changes its sets at every edge it routes or rips up.
//
// Reading the entries (begin, end) merges first, so the readers see one
// sorted vector without holes; the look-ups do not change the layout.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/assertions.h"

template <typename T>
class EfficientMultiSet {
public:
    typedef std::pair<T, uint32_t> Entry;
    typedef typename std::vector<Entry>::const_iterator const_iterator;

    // Both return the value's count after the change.
    uint32_t insert(T value) {
        bool inRun;
        const auto pos = place(theData.begin(), runEnd(), theData.end(), value, inRun);
        if (inRun) {
            if (pos->second++ == 0) {
                --holes;
                ++live;
            }
            return pos->second;
        }
        if (pos != theData.end() && pos->first == value) return ++pos->second;
        theData.insert(pos, Entry(value, 1));
        ++live;
        tidyIfDue();
        return 1;
    }

    uint32_t remove(T value) {
        bool inRun;
        const auto pos = place(theData.begin(), runEnd(), theData.end(), value, inRun);
        TARVO_ASSERT(pos != theData.end() && pos->first == value && pos->second > 0);
        const uint32_t left = --pos->second;
        if (left != 0) return left;
        --live;
        if (inRun) {
            ++holes;
            tidyIfDue();
        } else {
            theData.erase(pos);
        }
        return 0;
    }

    bool contains(T value) const { return getCount(value) != 0; }

    uint32_t getCount(T value) const {
        bool inRun;
        const auto pos = place(theData.cbegin(), theData.cbegin() + sortedEnd, theData.cend(), value, inRun);
        return pos != theData.cend() && pos->first == value ? pos->second : 0;
    }

    // Replaces the contents with `entries`: ascending values, each once, with
    // counts of at least 1 (a set built whole rather than value by value).
    // `entries` takes the old contents.
    void assignSorted(std::vector<Entry>& entries) {
        theData.swap(entries);
        sortedEnd = live = uint32_t(theData.size());
        holes = 0;
        limit = minLimit + uint32_t(std::sqrt(double(sortedEnd)));
    }

    size_t size() const { return live; }
    bool empty() const { return live == 0; }
    void clear() {
        theData.clear();
        sortedEnd = holes = live = 0;
        limit = minLimit;
    }

    // Merges the tail and drops the holes first: the entries are then one
    // sorted vector, every count at least 1.
    const_iterator begin() const {
        tidy();
        return theData.begin();
    }
    const_iterator end() const {
        tidy();
        return theData.end();
    }

private:
    static constexpr uint32_t minLimit = 8;

    static bool lessValue(const Entry& e, T v) { return e.first < v; }

    typename std::vector<Entry>::iterator runEnd() { return theData.begin() + sortedEnd; }

    // The value's entry: in the run (a hole too), else in the tail or where
    // the tail would take it; inRun tells which.
    template <typename It>
    static It place(It first, It run, It last, T value, bool& inRun) {
        const It pos = std::lower_bound(first, run, value, lessValue);
        inRun = pos != run && pos->first == value;
        return inRun ? pos : std::lower_bound(run, last, value, lessValue);
    }

    void tidyIfDue() {
        if (uint32_t(theData.size()) - sortedEnd + holes > limit) tidy();
    }

    void tidy() const {
        if (holes == 0 && sortedEnd == theData.size()) return;
        // Close the run's holes, then merge the tail in from the back.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < sortedEnd; ++i)
            if (theData[i].second != 0) theData[kept++] = theData[i];
        std::vector<Entry>& tail = scratch();
        tail.assign(theData.begin() + sortedEnd, theData.end());
        theData.resize(kept + tail.size());
        size_t out = theData.size(), a = kept, b = tail.size();
        while (b > 0) {
            if (a > 0 && theData[a - 1].first > tail[b - 1].first)
                theData[--out] = theData[--a];
            else
                theData[--out] = tail[--b];
        }
        sortedEnd = uint32_t(theData.size());
        holes = 0;
        limit = minLimit + uint32_t(std::sqrt(double(sortedEnd)));
    }

    // One buffer for every set's merge: the tail is short, and reusing it
    // keeps the merges free of allocation.
    static std::vector<Entry>& scratch() {
        static thread_local std::vector<Entry> buffer;
        return buffer;
    }

    // Mutable: reading in order merges the tail, which changes the layout
    // but not the contents.
    mutable std::vector<Entry> theData;
    mutable uint32_t sortedEnd = 0;  // entries [0, sortedEnd) are the run
    mutable uint32_t holes = 0;      // run entries of count 0
    uint32_t live = 0;               // values of count at least 1
    mutable uint32_t limit = minLimit;
};
