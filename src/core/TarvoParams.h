#pragma once
// The parameter record of a run: built once from the command line (and the
// contest options file), reconciled, printed, then read by every phase.

#include <cstdint>
#include <string>

// The values the command line and the options file asked for, where
// reconciliation may change them; the run summary shows both.
struct GivenOptions {
    bool twoD = false, twoPointFiveD = false, threeD = false;
    bool layerAssign = true;
    float historyIncrement = 1.6f;
    uint32_t maxGreedyIter = 1;
};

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
    // 0: greedy improvement may search the whole grid; otherwise only the
    // gcells within this many of the subnet's route (in x and in y).
    uint32_t greedyCorridor;
    // The negotiated-cost searches weigh their lower bound by this, at least
    // 1: each route found costs at most this many times the cheapest, and
    // the searches pop far fewer tiles. 1 (the default) finds the cheapest.
    double searchWeight;
    uint32_t maxNonimprovingIter;
    // Rip-up stops once the best routing stalls; cleared by any explicit
    // iteration, progress or time limit, which then rule alone.
    bool stopWhenStalled;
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
    // The run-state file of a placer's loop (io/run_state_file.h); empty: none.
    std::string readRunStateFile, writeRunStateFile;
    uint32_t stuckIter;
    uint32_t BFSCostIter, BFSCostThres;
    int64_t seed;
    bool seedFromClock;  // -random without a seed: the run cannot be repeated by its options
    bool debugCapMode;
    int32_t bufferDieCapacity, bufferDieWidth, bufferDieSpacing;
    bool elevateBuffers;
    double pinBlockageFactor;
    bool cpuClock;  // the cost's time term reads CPU time, not the work clock
    bool useVemoParams;
    std::string VemoParamsFile;
    GivenOptions given;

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
    // A .gr design (grDesign) takes no placement options and needs none.
    void checkCombination(const char* exename, bool grDesign) const;
    void checkRunStateCombination(const char* exename) const;
    void reconcile();
    void readVemoParams(const char* exename);
    void seedGenerator() const;
};
