// Reader of the nets file: every net with its pins, in file order.

#include <algorithm>
#include <iostream>

#include "Tarvo.h"
#include "io/bookshelf_reader.h"
#include "io/sorted_name_map.h"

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

        const size_t room = nets.size() + in.reserveBound(numNets);
        reserveRecords(nets, room);
        reserveRecords(numSegments, room);
        reserveRecords(numVias, room);
        reserveRecords(netNames, room);
        reserveRecords(netIds, room);
        const IdType firstNet = static_cast<IdType>(nets.size());

        for (uint32_t i = 0; i < numNets; ++i) {
            const std::string_view keyword = in.nextToken();
            if (keyword.empty()) in.failShort(i, numNets, "nets");
            in.expect(keyword, "NetDegree");
            in.skipSeparator();
            const uint32_t degree = in.readUnsigned("the net degree");
            const std::string_view name = in.requireToken("the net name");
            Net net;
            net.name.assign(name.data(), name.size());
            net.pins.reserve(in.reserveBound(degree));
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
        // The first net of a name keeps it.
        fillNameMap(netNameToIdx, firstNet, static_cast<IdType>(nets.size()),
                    [this](IdType i) -> const std::string& { return netNames[i]; }, false);
    }
    std::cout << "Total Nets          : " << nets.size() << std::endl;
    std::cout << "Total Pins          : " << numPins << std::endl;
    std::cout << "Maximum net degree  : " << maxDegree << std::endl;
}
