// Parameters: defaults, command line, reconciliation, contest options file,
// usage text and the parameter report.

#include <cstdlib>
#include <iostream>

#include "Tarvo.h"

TarvoParams::TarvoParams() { setDefault(); }

TarvoParams::TarvoParams(int argc, char** argv) {
    setDefault();
    if (argc < 2) usage(argv[0], 1);
    // Options are read by the command-line parser (to be filled in).
}

void TarvoParams::setDefault() {
    layerAssign = true;
    labyrinth = false;
    initialSteiner = false;
    minBends = true;
    histAdjust = true;
    random = true;
    extendBox = false;
    inevitable = false;
    weakCostFunction = false;
    epsilonSharing = true;
    twoD = twoPointFiveD = threeD = false;
    allowRebuild = true;
    initialRouteOnly = false;
    writeCongestion = false;
    writeCongestionEst = false;
    writePinCaps = false;
    readBuffer = readBufferPrevSol = readBufferDie = false;
    readSubNetState = writeSubNetState = false;
    readHistoryCostsChange = writeHistoryCostsChange = false;
    readNewPL = writeNewPL = false;
    maxRipIter = 4294967295u;
    maxGreedyIter = 1;
    maxNonimprovingIter = 4294967295u;
    ripUpNets = 2;
    harshness = 0;
    timeOut = 84600.0;
    viaFactor = 1.0;
    ratioCap = 20.0;
    historyIncrement = 1.6f;
    historyIncMin = 0.1f;
    historyIncMax = 6.1f;
    epsilon = 1.0;
    bendCost = 1.0;
    outputFile.clear();
    congMapFile.clear();
    congestionFile.clear();
    PLSolFile.clear();
    writePinCapsFile.clear();
    bufferFile.clear();
    bufferGRFile.clear();
    bufferDieFile.clear();
    bufferDieType.clear();
    readSubNetFile.clear();
    writeSubNetFile.clear();
    readHistoryCostsChangeFile.clear();
    writeHistoryCostsChangeFile.clear();
    readNewPLFile.clear();
    writeNewPLFile.clear();
    stuckIter = 16;
    BFSCostIter = 64;
    BFSCostThres = 128;
    seed = 1206737854;
    debugCapMode = false;
    bufferDieCapacity = bufferDieWidth = bufferDieSpacing = -1;
    elevateBuffers = false;
    pinBlockageFactor = 0.0;
    useVemoParams = false;
    VemoParamsFile.clear();
}

void TarvoParams::print() const {}

void TarvoParams::usage(const char* exename, int status) {
    std::cout << "Usage: " << exename << " <filename.aux> [options]" << std::endl;
    std::exit(status);
}
