#pragma once
// The parameter record of a run: built once from the command line (and the
// contest options file), reconciled, printed, then read by every phase.

#include <cstdint>
#include <string>

class TarvoParams {
public:
    bool layerAssign;
    bool minVias;  // layer assignment per net, fewest vias
    bool labyrinth;
    bool initialSteiner;
    bool minBends;
    bool histAdjust;
    bool random;
    bool extendBox;
    bool inevitable;
    bool weakCostFunction;
    bool epsilonSharing;
    bool twoD, twoPointFiveD, threeD;
    bool allowRebuild;
    bool initialRouteOnly;
    bool writeCongestion;
    bool writeCongestionEst;
    bool writePinCaps;
    bool readBuffer, readBufferPrevSol, readBufferDie;
    bool readSubNetState, writeSubNetState;
    bool readHistoryCostsChange, writeHistoryCostsChange;
    bool readNewPL, writeNewPL;
    uint32_t maxRipIter;
    uint32_t maxGreedyIter;
    uint32_t maxNonimprovingIter;
    uint32_t ripUpNets;
    uint32_t harshness;
    double timeOut;
    double viaFactor;
    double ratioCap;
    float historyIncrement, historyIncMin, historyIncMax;
    double epsilon;
    double bendCost;
    std::string outputFile, congMapFile, congestionFile, PLSolFile;
    std::string writePinCapsFile;
    std::string bufferFile, bufferGRFile, bufferDieFile, bufferDieType;
    std::string readSubNetFile, writeSubNetFile;
    std::string readHistoryCostsChangeFile, writeHistoryCostsChangeFile;
    std::string readNewPLFile, writeNewPLFile;
    std::string summaryFile, hotNetsFile;  // empty: not written
    uint32_t stuckIter;
    uint32_t BFSCostIter, BFSCostThres;
    int64_t seed;
    bool debugCapMode;
    int32_t bufferDieCapacity, bufferDieWidth, bufferDieSpacing;
    bool elevateBuffers;
    double pinBlockageFactor;
    bool useVemoParams;
    std::string VemoParamsFile;

    TarvoParams();
    TarvoParams(int argc, char** argv);
    TarvoParams(const TarvoParams&) = default;
    TarvoParams& operator=(const TarvoParams&) = default;

    void setDefault();
    void print() const;
    // Prints the usage text and ends the process with `status`.
    [[noreturn]] static void usage(const char* exename, int status);

private:
    void parseCommandLine(int argc, char** argv);
    void reconcile();
    void readVemoParams(const char* exename);
    void seedGenerator() const;
};
