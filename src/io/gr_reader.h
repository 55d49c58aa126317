#pragma once
// The reader of .gr designs (io/gr_file.cpp: the grid, resources and nets;
// io/gr_adjustments.cpp: the capacity adjustments). It reads line by line
// into the router's records and ends the run at the first fault, naming the
// file and the line.

#include <cstdint>
#include <string>
#include <vector>

#include "Tarvo.h"
#include "io/gr_lines.h"

const uint64_t grMaxCoordType = 0xFFFF;  // gcell indices and layers are 16-bit
const uint64_t grMaxTracks = 0xFFFF;     // capacities are 16-bit
const uint64_t grMaxDie = 0xFFFFFFFFu;   // die coordinates are 32-bit

class GrReader {
public:
    GrReader(Tarvo& router, const std::string& path) : r(router), lines(path) {}
    void read();
    void printSummary() const;

private:
    void readGrid();
    void readPerLayer(const char* first, const char* second, std::vector<CapType>& values,
                      const char* what);
    void checkTrackSum(const std::vector<CapType>& caps, const char* direction) const;
    void readGeometry();
    void addLayerNodes();
    void readNets();
    void readPin(Net& net);
    void rejectRepeatedNets() const;

    void readAdjustments();
    void readAdjustment();
    uint32_t pitch(IdType z) const { return uint32_t(r.minWidths[z]) + r.minSpacings[z]; }
    uint64_t defaultTracks(const std::vector<CapType>& caps) const;
    IdType onlyLayerOf(bool vertical) const;
    void raiseTrackSum(bool vertical, IdType z, uint64_t tracks);

    Tarvo& r;
    GrLines lines;
    std::vector<std::string> layerNames;
    std::vector<unsigned> netLines;  // of every net's line, for messages
    uint64_t pins = 0;
    uint32_t maxDegree = 0;
    unsigned gridLine = 0;
    // Per direction (horizontal, vertical) and layer, the most tracks an
    // adjustment gives an edge; and the most an edge can have over its layers.
    std::vector<CapType> mostAdjusted[2];
    uint64_t adjustedSum[2] = {0, 0};
};
