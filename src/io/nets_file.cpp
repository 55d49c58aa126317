// Reader of the nets file: every net with its pins, in file order.

#include <algorithm>
#include <iostream>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"
#include "io/sorted_name_map.h"

namespace {

// The shortest texts of a net ("NetDegree : 0 a") and of a pin ("a I: 0 0"),
// each with a blank after it, which bound what a file can hold.
const size_t netBytes = 16, pinBytes = 9;

// Two nets of one name would both be routed and written under that name,
// and a route file could not tell them apart. Called with the name map
// filled; `lines' holds the line of every net from `firstNet' on.
void rejectRepeatedNames(const Tarvo& router, const BookshelfReader& in, IdType firstNet,
                         size_t namesBefore, const std::vector<uint32_t>& lines) {
    if (router.netNameToIdx.size() - namesBefore == router.nets.size() - firstNet) return;
    for (IdType i = firstNet; i < router.nets.size(); ++i) {
        const IdType first = router.netNameToIdx.at(router.nets[i].name);
        if (first == i) continue;
        const std::string where = first >= firstNet
                                      ? "on line " + std::to_string(lines[first - firstNet])
                                      : "by an earlier nets file";
        in.failAtLine(lines[i - firstNet],
                      "net " + quoted(router.nets[i].name) + " is already defined " + where);
    }
}

}  // namespace

void Tarvo::parseInputNets(const std::string& filename) {
    uint32_t numPins = 0, maxDegree = 0;
    {
        BookshelfReader in(filename);
        in.skipLine();
        in.skipCommentLines();
        in.keyword("NumNets");
        const uint32_t numNets = in.readUnsigned("the net count");
        in.keyword("NumPins");
        numPins = in.readUnsigned("the pin count");
        const unsigned pinsLine = in.tokenLine();
        uint64_t pinsRead = 0;

        const size_t room = nets.size() + in.reserveBound(numNets, netBytes);
        reserveRecords(nets, room);
        reserveRecords(numSegments, room);
        reserveRecords(numVias, room);
        reserveRecords(netNames, room);
        reserveRecords(netIds, room);
        const IdType firstNet = static_cast<IdType>(nets.size());
        const size_t namesBefore = netNameToIdx.size();
        std::vector<uint32_t> lines;  // of every net's header, for the repeated-name check
        lines.reserve(in.reserveBound(numNets, netBytes));

        for (uint32_t i = 0; i < numNets; ++i) {
            const std::string_view keyword = in.nextToken();
            if (keyword.empty()) in.failShort(i, numNets, "nets");
            in.expect(keyword, "NetDegree");
            in.skipSeparator();
            const uint32_t degree = in.readUnsigned("the net degree");
            const std::string_view name = in.requireToken("the net name");
            lines.push_back(in.tokenLine());
            Net net;
            net.name.assign(name.data(), name.size());
            net.pins.reserve(in.reserveBound(degree, pinBytes));
            for (uint32_t d = 0; d < degree; ++d) {
                net.pins.emplace_back();
                Pin& pin = net.pins.back();
                const std::string_view nodeName = in.requireToken("a pin's node name");
                pin.nodeName.assign(nodeName.data(), nodeName.size());
                pin.type = in.readLetter("the pin direction");
                in.skipSeparator();
                pin.offsetX = in.readCoordinate("the pin's x offset");
                pin.offsetY = in.readCoordinate("the pin's y offset");
            }
            const IdType id = static_cast<IdType>(nets.size());
            netNames.push_back(net.name);
            nets.push_back(std::move(net));
            numSegments.push_back(0);
            numVias.push_back(0);
            netIds.push_back(id);
            maxDegree = std::max(maxDegree, degree);
            pinsRead += degree;
        }
        if (pinsRead != numPins)
            in.failAtLine(pinsLine, "NumPins is " + std::to_string(numPins) + " but the nets have " +
                                        std::to_string(pinsRead) + " pins");
        fillNameMap(netNameToIdx, firstNet, static_cast<IdType>(nets.size()),
                    [this](IdType i) -> const std::string& { return netNames[i]; }, false);
        rejectRepeatedNames(*this, in, firstNet, namesBefore, lines);
    }
    std::cout << "Total Nets          : " << nets.size() << std::endl;
    std::cout << "Total Pins          : " << numPins << std::endl;
    std::cout << "Maximum net degree  : " << maxDegree << std::endl;
}
