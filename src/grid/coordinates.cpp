// Conversions between die coordinates, gcell coordinates and tile ids of the
// routing grid and of the real (gcell-corner) grid. The bounds are checked on
// every call: a wrong id here would silently corrupt a neighbouring tile.

#include "Tarvo.h"

LenType Tarvo::xToAbsVal(CoordType x) const { return LenType(x) * tileWidth + minX; }

LenType Tarvo::yToAbsVal(CoordType y) const { return LenType(y) * tileHeight + minY; }

CoordType Tarvo::absValToX(LenType absValX) const {
    TARVO_ASSERT(absValX >= minX);
    return CoordType((absValX - minX) / tileWidth);
}

CoordType Tarvo::absValToY(LenType absValY) const {
    TARVO_ASSERT(absValY >= minY);
    return CoordType((absValY - minY) / tileHeight);
}

IdType Tarvo::xyzToTileId(CoordType x, CoordType y, CoordType z) const {
    TARVO_ASSERT(x < xTiles);
    TARVO_ASSERT(y < yTiles);
    if (params.readBuffer)
        TARVO_ASSERT(z < numLayers+2);
    else
        TARVO_ASSERT(z < numLayers);
    return x + xTiles * (y + yTiles * IdType(z));
}

IdType Tarvo::pointToTileId(const Point& p) const {
    TARVO_ASSERT(p.x < xTiles);
    TARVO_ASSERT(p.y < yTiles);
    if (params.readBuffer)
        TARVO_ASSERT(p.z < numLayers+2);
    else
        TARVO_ASSERT(p.z < numLayers);
    return p.x + xTiles * (p.y + yTiles * IdType(p.z));
}

Point Tarvo::tileIdToXYZ(IdType id) const {
    if (params.readBuffer)
        TARVO_ASSERT(id < (numLayers+2)*xTiles*yTiles);
    else
        TARVO_ASSERT(id < numLayers*xTiles*yTiles);
    return Point(CoordType(id % xTiles), CoordType((id / xTiles) % yTiles),
                 CoordType(id / (xTiles * yTiles)));
}

IdType Tarvo::xyzToTileIdReal(CoordType x, CoordType y, CoordType z) const {
    TARVO_ASSERT(x < xTiles+1);
    TARVO_ASSERT(y < yTiles+1);
    TARVO_ASSERT(z < numLayers);
    return x + (xTiles + 1) * (y + (yTiles + 1) * IdType(z));
}
