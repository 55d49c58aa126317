// Reader of the routing resources: gcell grid, per-layer capacities, widths
// and spacings, pin layers of terminals and layers blocked by blockage nodes.
// Values the grid code cannot represent are rejected here, before routing.

#include <iostream>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"
#include "io/shared_input_checks.h"

namespace {

const uint64_t maxCoordType = 0xFFFF;  // gcell indices are 16-bit
const uint64_t maxTracks = 0xFFFF;     // capacities are 16-bit
const size_t valueBytes = 2;           // a one-digit value and a blank

// Reads one keyword and then exactly numLayers values, so the grid line must have been read
// before. Old contents are dropped, which leaves values[z] belonging to layer z even if the vector
// was filled earlier.
void readPerLayer(BookshelfReader& in, const char* keyword, IdType numLayers,
                  std::vector<CapType>& values, const char* what) {
    in.keyword(keyword);
    values.clear();
    values.reserve(in.reserveBound(numLayers, valueBytes));
    for (IdType z = 0; z < numLayers; ++z) values.push_back(in.readUnsigned16(what));
}

// A 1-based layer number as written; must name one of the layers.
uint32_t readLayer(BookshelfReader& in, IdType numLayers, const char* what) {
    // The number is returned as written, and callers subtract 1 to get a layer index. Refusing 0
    // here matters because 0 - 1 would wrap to 4294967295 in unsigned arithmetic.
    const uint32_t layer = in.readUnsigned(what);
    if (layer == 0 || layer > numLayers)
        in.fail(std::string(what) + " " + std::to_string(layer) + " is not a layer (layers are 1 to " +
                std::to_string(numLayers) + ")");
    return layer;
}

// Turns a name into an index into nodes, ending the run when there is none. findNode answers noId
// for every name while the name table is empty, so indexNodeNames must have run first.
IdType requireNode(const Tarvo& router, BookshelfReader& in, std::string_view name) {
    const IdType id = router.findNode(name);
    if (id == noId) in.fail("no node of the nodes file is named " + quoted(name));
    return id;
}


}  // namespace

// Sections are read strictly in file order, and later ones lean on earlier ones: the layer count
// sizes every per-layer list and bounds each layer number, and the nodes must already be loaded
// for the two node lists at the end.
void Tarvo::parseInputRoute(const std::string& filename) {
    // Declared outside the reader's block because the summary prints them after the reader is
    // gone.
    uint32_t numNiTerminals = 0, numBlockageNodes = 0;
    {
        BookshelfReader in(filename);
        in.skipLine();
        in.skipCommentAndEmptyLines();

        in.keyword("Grid");
        xTiles = in.readUnsigned("the grid column count");
        yTiles = in.readUnsigned("the grid row count");
        numLayers = in.readUnsigned("the layer count");
        if (xTiles == 0 || yTiles == 0 || numLayers == 0)
            in.fail("the grid needs at least one column, one row and one layer");
        if (xTiles > maxCoordType || yTiles > maxCoordType || numLayers > maxCoordType)
            in.fail("the grid has more than " + std::to_string(maxCoordType) +
                    " columns, rows or layers");
        // The 16-bit limits tested just before keep this product below 2^50, so it cannot overflow
        // 64 bits. A grid of 1000 x 1000 x 9 gives 1001 * 1001 * 9 * 3 = 27054027, which fits.
        // Passing this test also means xTiles * yTiles below cannot wrap.
        if (uint64_t(xTiles + 1) * (yTiles + 1) * numLayers * 3 >= noId)
            in.fail("the grid is too large: its gcells and edges would not fit 32-bit ids");
        xyTiles = xTiles * yTiles;

        readPerLayer(in, "VerticalCapacity", numLayers, vertCaps, "a vertical capacity");
        readPerLayer(in, "HorizontalCapacity", numLayers, horizCaps, "a horizontal capacity");
        readPerLayer(in, "MinWireWidth", numLayers, minWidths, "a minimum wire width");
        readPerLayer(in, "MinWireSpacing", numLayers, minSpacings, "a minimum wire spacing");
        // Tracks summed over the layers of one direction must fit a 16-bit capacity.
        const auto fail = [&](const std::string& message) { in.fail(message); };
        // Needs the widths and spacings as well as the capacities, hence its place after those
        // four lists. The via spacings play no part in it and are read afterwards.
        checkTrackSum(vertCaps, minWidths, minSpacings, "vertical", maxTracks, fail);
        checkTrackSum(horizCaps, minWidths, minSpacings, "horizontal", maxTracks, fail);
        readPerLayer(in, "ViaSpacing", numLayers, viaSpacings, "a via spacing");

        in.keyword("GridOrigin");
        minX = in.readUnsigned("the grid origin x");
        minY = in.readUnsigned("the grid origin y");
        in.keyword("TileSize");
        tileWidth = in.readUnsigned("the tile width");
        tileHeight = in.readUnsigned("the tile height");
        // With both factors at most 65535, the grid's extent alone is at most 4294836225, just
        // under the 32-bit limit; the origin can still push it over, which the next test catches.
        if (tileWidth == 0 || tileHeight == 0 || tileWidth > maxCoordType || tileHeight > maxCoordType)
            in.fail("the tile size must be 1 to " + std::to_string(maxCoordType) + " die units");
        // Widening to 64 bits before multiplying lets the sum exceed 32 bits and be seen, where a
        // 32-bit sum would wrap to a small, acceptable-looking value. An origin of 100 with 400
        // columns of width 40 ends at 16100.
        if (minX + uint64_t(xTiles) * tileWidth > 0xFFFFFFFFu ||
            minY + uint64_t(yTiles) * tileHeight > 0xFFFFFFFFu)
            in.fail("the grid extends beyond 32-bit die coordinates");
        in.keyword("BlockagePorosity");
        blockPorosity = in.readReal("the blockage porosity");

        // Must come before the node lists below, which look up each name through requireNode.
        indexNodeNames();
        in.skipCommentAndEmptyLines();
        in.keyword("NumNiTerminals");
        numNiTerminals = in.readUnsigned("the count of NI terminals");
        for (uint32_t a = 0; a < numNiTerminals; ++a) {
            const std::string_view name = in.nextToken();
            if (name.empty()) in.failShort(a, numNiTerminals, "NI terminals");
            Node& node = nodes[requireNode(*this, in, name)];
            // Stored zero-based: layer 1 in the file becomes index 0. A terminal listed twice
            // keeps the layer of its last entry.
            node.pinLayer = readLayer(in, numLayers, "the pin layer") - 1;
        }

        in.skipCommentAndEmptyLines();
        in.keyword("NumBlockageNodes");
        numBlockageNodes = in.readUnsigned("the count of blockage nodes");
        for (uint32_t b = 0; b < numBlockageNodes; ++b) {
            const std::string_view name = in.nextToken();
            if (name.empty()) in.failShort(b, numBlockageNodes, "blockage nodes");
            Node& node = nodes[requireNode(*this, in, name)];
            const uint32_t numBlocked = in.readUnsigned("the count of blocked layers");
            // The count comes from the file, so the reservation goes through reserveBound instead
            // of trusting it outright. The existing size is added because a node listed again
            // appends to the layers it already has.
            node.blockedLayers.reserve(node.blockedLayers.size() +
                                       in.reserveBound(numBlocked, valueBytes));
            for (uint32_t c = 0; c < numBlocked; ++c)
                node.blockedLayers.push_back(readLayer(in, numLayers, "the blocked layer") - 1);
        }
    }
    std::cout << "Num Layers           : " << numLayers << std::endl;
    std::cout << "Grid                 : " << xTiles << " X " << yTiles << std::endl;
    std::cout << "Tile Size            : " << tileWidth << " X " << tileHeight << std::endl;
    std::cout << "Num Terminal_NI      : " << numNiTerminals << std::endl;
    std::cout << "Num Blockages        : " << numBlockageNodes << std::endl;
    std::cout << "Block Porosity       : " << blockPorosity << std::endl;
}
