// Reader of the placement rows. No routing step uses them; reading them
// validates the benchmark's row structure.

#include "Tarvo.h"
#include "io/bookshelf_reader.h"

namespace {

// A row block, its nine keywords with their separators and values, takes
// well over a hundred bytes; that bounds the rows a file can hold.
const size_t rowBlockBytes = 100;

}  // namespace

void Tarvo::parseInputSCL(const std::string& filename) {
    BookshelfReader in(filename);
    in.skipLine();
    in.skipCommentAndEmptyLines();
    in.keyword("NumRows");
    const uint32_t numRows = in.readUnsigned("the row count");
    rows.reserve(rows.size() + in.reserveBound(numRows, rowBlockBytes));
    if (numRows == 0) return;  // the rest of the file is not read
    in.skipLinesUntilLetter();

    for (uint32_t r = 0; r < numRows; ++r) {
        if (in.atEnd()) in.failShort(r, numRows, "rows");
        in.expect(in.restOfLine(), "CoreRow Horizontal");
        Row row;
        in.keyword("Coordinate");
        row.coordinate = in.readUnsigned("the row coordinate");
        in.keyword("Height");
        row.height = in.readUnsigned16("the row height");
        in.keyword("Sitewidth");
        row.siteWidth = in.readUnsigned16("the site width");
        in.keyword("Sitespacing");
        row.siteSpacing = in.readUnsigned16("the site spacing");
        in.keyword("Siteorient");
        row.siteOrient = in.readLetter("the site orientation");
        in.keyword("Sitesymmetry");
        row.siteSym = in.readLetter("the site symmetry");
        in.keyword("SubrowOrigin");
        row.subRowOrigin = in.readUnsigned("the sub-row origin");
        in.keyword("NumSites");
        row.numSites = in.readUnsigned("the site count");
        in.skipLine();  // the rest of the NumSites line
        in.skipLine();  // the block's end line
        rows.push_back(row);
    }
}
