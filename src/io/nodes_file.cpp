// Readers of the placed objects: nodes, non-rectangular shapes, placement and
// placement solution.

#include <cstdlib>
#include <iostream>

#include "Tarvo.h"
#include "core/fatal_error.h"
#include "io/bookshelf_reader.h"

namespace {

// The shortest texts of a record ("a 1 1" and its line end; "s 0 0 1 1"),
// which bound what a file can hold.
const size_t nodeLineBytes = 6, shapeLineBytes = 10;

NodeType nodeTypeOf(std::string_view restOfLine) {
    if (restOfLine.find("terminal_NI") != std::string_view::npos) return TERMINAL_NI;
    if (restOfLine.find("terminal") != std::string_view::npos) return TERMINAL;
    return MOVEABLE;
}

// The node found for a name; a name no node has ends the run. The shapes and
// solution readers print the name on a line of its own first.
IdType checkedNode(BookshelfReader& in, IdType id, std::string_view name, bool echoName) {
    if (id != noId) return id;
    if (echoName) std::cout << name << std::endl;
    in.fail("no node of the nodes file is named " + quoted(name));
}

// One line per node, in any order: name, x, y and, in a placement file, the
// separator and the orientation letter. The solution file keeps the
// orientation of the placement and names unknown nodes on a line first.
void readPlacementLines(Tarvo& router, const std::string& filename, bool solution) {
    BookshelfReader in(filename);
    in.skipLine();
    in.skipCommentAndEmptyLines();
    router.indexNodeNames();

    const size_t numNodes = router.nodes.size();
    // A node placed twice means another is not placed at all: N lines for N nodes.
    std::vector<uint32_t> placedOnLine(numNodes, 0);
    for (size_t i = 0; i < numNodes; ++i) {
        const std::string_view name = in.nextToken();
        if (name.empty()) in.failShort(i, numNodes, "placement lines");
        const IdType id = checkedNode(in, router.findListedNode(i, name), name, solution);
        if (placedOnLine[id] != 0)
            in.fail("node " + quoted(name) + " is already placed on line " +
                    std::to_string(placedOnLine[id]));
        placedOnLine[id] = in.tokenLine();
        Node& node = router.nodes[id];
        node.shapes[0].lowerLeftX = in.readCoordinate("the x coordinate");
        node.shapes[0].lowerLeftY = in.readCoordinate("the y coordinate");
        if (!solution) {
            in.nextTokenOnLine("the separator");
            node.orientation = in.nextTokenOnLine("the orientation")[0];
        }
        in.skipLine();
    }
}

// A name defined twice would leave one of its nodes unreachable: nets,
// placements and blockages would all find the other one. Called with the
// name index built; `lines' holds the line of every node from `firstNode' on.
void rejectRepeatedNames(const Tarvo& router, const std::string& filename, IdType firstNode,
                         const std::vector<uint32_t>& lines) {
    if (!router.repeatedNodeNames) return;
    for (IdType i = 0; i < router.nodes.size(); ++i) {
        const IdType last = router.findNode(router.nodes[i].name);  // the last node of the name
        if (last == i) continue;
        const std::string where = i >= firstNode ? "on line " + std::to_string(lines[i - firstNode])
                                                 : "by an earlier nodes file";
        inputErrorAtLine(filename, lines[last - firstNode],
                         "node " + quoted(router.nodes[i].name) + " is already defined " + where);
    }
}

}  // namespace

void Tarvo::parseInputNodes(const std::string& filename) {
    uint32_t numTerminals = 0, fixedTerminals = 0, fixedNITerminals = 0;
    const IdType firstNode = static_cast<IdType>(nodes.size());
    std::vector<uint32_t> lines;  // of every node line, for the repeated-name check
    {
        BookshelfReader in(filename);
        in.skipLine();
        in.skipCommentLines();
        in.keyword("NumNodes");
        const uint32_t numNodes = in.readUnsigned("the node count");
        in.keyword("NumTerminals");
        numTerminals = in.readUnsigned("the terminal count");
        const unsigned terminalsLine = in.tokenLine();
        reserveRecords(nodes, nodes.size() + in.reserveBound(numNodes, nodeLineBytes));
        lines.reserve(in.reserveBound(numNodes, nodeLineBytes));

        for (uint32_t i = 0; i < numNodes; ++i) {
            const std::string_view name = in.nextToken();
            if (name.empty()) in.failShort(i, numNodes, "node lines");
            lines.push_back(in.tokenLine());
            Node node;
            node.name.assign(name.data(), name.size());
            node.shapes.resize(1);
            node.shapes[0].width = in.readUnsigned("the node width");
            node.shapes[0].height = in.readUnsigned("the node height");
            node.type = nodeTypeOf(in.restOfLine());
            if (node.type == TERMINAL) ++fixedTerminals;
            if (node.type == TERMINAL_NI) ++fixedNITerminals;
            nodes.push_back(std::move(node));
        }
        if (!in.onlyCommentsRemain())
            in.fail("more node lines than NumNodes (" + std::to_string(numNodes) + ")");
        if (fixedTerminals + fixedNITerminals != numTerminals)
            in.failAtLine(terminalsLine, "NumTerminals is " + std::to_string(numTerminals) + " but " +
                                             std::to_string(fixedTerminals + fixedNITerminals) +
                                             " node lines are terminals");
    }
    indexNodeNames();
    rejectRepeatedNames(*this, filename, firstNode, lines);
    buildNodeNameMap();

    std::cout << "Total Nodes             : " << nodes.size() << std::endl;
    std::cout << "Terminal Nodes          : " << numTerminals << std::endl;
    std::cout << "Fixed Terminal Nodes    : " << fixedTerminals << std::endl;
    std::cout << "Fixed_NI Terminal Nodes : " << fixedNITerminals << std::endl;
}

void Tarvo::parseInputShapes(const std::string& filename) {
    uint32_t numNonRect = 0;
    {
        BookshelfReader in(filename);
        in.skipLine();
        in.skipCommentAndEmptyLines();
        in.keyword("NumNonRectangularNodes");
        numNonRect = in.readUnsigned("the count of non-rectangular nodes");
        indexNodeNames();

        for (uint32_t m = 0; m < numNonRect; ++m) {
            const std::string_view name = in.nextToken();
            if (name.empty()) in.failShort(m, numNonRect, "non-rectangular nodes");
            Node& node = nodes[checkedNode(in, findNode(name), name, true)];
            in.skipSeparator();
            const uint32_t numShapes = in.readUnsigned("the shape count");
            node.shapes.reserve(node.shapes.size() + in.reserveBound(numShapes, shapeLineBytes));
            for (uint32_t k = 0; k < numShapes; ++k) {
                in.requireToken("a shape name");
                Shape shape;
                shape.lowerLeftX = in.readCoordinate("the shape's lower-left x");
                shape.lowerLeftY = in.readCoordinate("the shape's lower-left y");
                shape.width = in.readUnsigned("the shape width");
                shape.height = in.readUnsigned("the shape height");
                node.shapes.push_back(shape);
            }
        }
    }
    std::cout << "Total Non-Rectangular Nodes  : " << numNonRect << std::endl;
}

void Tarvo::parseInputPL(const std::string& filename) {
    readPlacementLines(*this, filename, false);
    std::cout << "Total Nodes  : " << nodes.size() << std::endl;
}

void Tarvo::parseInputPLSol(const std::string& filename) {
    if (filename.empty()) tarvo::fatalError("please specify a placement solution file with -plSol");
    readPlacementLines(*this, filename, true);
}
