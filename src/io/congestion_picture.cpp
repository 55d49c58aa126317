// The congestion picture: one XPM pixel per gcell, coloured by how full its
// +x and +y edges are, summed over the routing grid's layers.

#include <iostream>
#include <vector>

#include "Tarvo.h"
#include "io/output_file.h"

namespace {

const unsigned paletteSize = 64;

// White, then dark blue through blue, cyan, green, yellow and red to dark red.
const char* const palette[paletteSize] = {
    "a c #ffffff", "b c #00009f", "c c #0000af", "d c #0000bf", "e c #0000cf", "f c #0000df",
    "g c #0000ef", "h c #0000ff", "i c #000fff", "j c #001fff", "k c #002fff", "l c #003fff",
    "m c #004fff", "n c #005fff", "o c #006fff", "p c #007fff", "q c #008fff", "r c #009fff",
    "s c #00afff", "t c #00bfff", "u c #00cfff", "v c #00dfff", "w c #00efff", "x c #00ffff",
    "y c #0fffef", "z c #1fffdf", "A c #2fffcf", "B c #3fffbf", "C c #4fffaf", "D c #5fff9f",
    "E c #6fff8f", "F c #7fff7f", "G c #8fff6f", "H c #9fff5f", "I c #afff4f", "J c #bfff3f",
    "K c #cfff2f", "L c #dfff1f", "M c #efff0f", "N c #ffff00", "O c #ffef00", "P c #ffdf00",
    "Q c #ffcf00", "R c #ffbf00", "S c #ffaf00", "T c #ff9f00", "U c #ff8f00", "V c #ff7f00",
    "W c #ff6f00", "X c #ff5f00", "Y c #ff4f00", "Z c #ff3f00", "0 c #ff2f00", "1 c #ff1f00",
    "2 c #ff0f00", "3 c #ff0000", "4 c #ef0000", "5 c #df0000", "6 c #cf0000", "7 c #bf0000",
    "8 c #af0000", "9 c #9f0000", ", c #8f0000", ". c #7f0000"};

// Usage over capacity of one direction. Without capacity an unused direction
// reads empty and a used one as if it had a single track, so the ratio stays
// finite and the colour index within the palette.
double directionRatio(uint64_t usage, uint64_t capacity) {
    return double(usage) / double(capacity > 0 ? capacity : 1);
}

// The pixels are written row by row from the top of the die down.
void writePicture(const Tarvo& r, std::ostream& out) {
    const auto& tiles = r.tiles;
    const IdType xTiles = r.xTiles, yTiles = r.yTiles;
    const IdType columns = xTiles > 0 ? xTiles - 1 : 0, rows = yTiles > 0 ? yTiles - 1 : 0;
    out << "/* XPM */\nstatic char *congestion[] = {\n/* columns rows colors chars-per-pixel */\n"
        << '"' << columns << ' ' << rows << ' ' << paletteSize << " 1\",\n";
    for (const char* entry : palette) out << '"' << entry << "\",\n";
    out << "/* pixels */\n";

    // Top row of the die first; the colours wait for the largest ratio.
    std::vector<double> ratios;
    ratios.reserve(size_t(columns) * rows);
    double maxRatio = 1.0;
    for (IdType j = rows; j-- > 0;) {
        for (IdType i = 0; i < columns; ++i) {
            uint64_t xUsage = 0, xCap = 0, yUsage = 0, yCap = 0;
            for (const auto& layer : tiles) {
                const Tile& t = layer[j][i];
                if (t.incX != noId) {
                    xUsage += r.edgeUsages[t.incX];
                    xCap += r.edgeCaps[t.incX];
                }
                if (t.incY != noId) {
                    yUsage += r.edgeUsages[t.incY];
                    yCap += r.edgeCaps[t.incY];
                }
            }
            const double totalRatio =
                (directionRatio(yUsage, yCap) + directionRatio(xUsage, xCap)) / 2.0;
            ratios.push_back(totalRatio);
            maxRatio = std::max(maxRatio, totalRatio);
        }
    }
    std::cout << "maxratio was " << maxRatio << std::endl;

    size_t k = 0;
    for (IdType row = 0; row < rows; ++row) {
        out << '"';
        for (IdType i = 0; i < columns; ++i, ++k) {
            const unsigned index = unsigned(std::floor(ratios[k] / maxRatio * 63.0));
            out << palette[std::min(index, paletteSize - 1)][0];
        }
        out << (row + 1 < rows ? "\",\n" : "\"\n");
    }
    out << "};\n";
}

}  // namespace

void Tarvo::plotXPM(const std::string& filename) {
    const std::string pictureFile = filename + ".xpm";
    OutputFile file(pictureFile);
    if (!file.isOpen()) {
        std::cout << "\nplotXPM()\n\nCould not open `" << pictureFile
                  << "' for writing; no congestion picture is written." << std::endl;
        return;
    }
    {
        OutputStream out(file);
        writePicture(*this, out);
    }
    file.finishOrReport();
}
