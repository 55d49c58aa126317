// The hot-net list: every net whose route uses an overfull routing edge, with
// the overflow it crosses, ordered by that overflow (then by the number of
// overfull edges, then by net id), at most hotNetLimit of them. A header line
// names the columns; a routing without overflow leaves only the header.

#include "io/hot_nets_report.h"

#include <algorithm>
#include <iostream>

#include "Tarvo.h"
#include "io/output_file.h"

namespace {

bool hotter(const HotNet& a, const HotNet& b) {
    if (a.overflow != b.overflow) return a.overflow > b.overflow;
    if (a.overfullEdges.size() != b.overfullEdges.size())
        return a.overfullEdges.size() > b.overfullEdges.size();
    return a.net < b.net;
}

void writeEdge(const Tarvo& r, TextChunks& out, IdType edgeId) {
    const Point a = r.tileIdToXYZ(r.edges[edgeId].tile1), b = r.tileIdToXYZ(r.edges[edgeId].tile2);
    out << " (" << a.x << ',' << a.y << ',' << a.z << ")-(" << b.x << ',' << b.y << ',' << b.z
        << ')';
}

void writeNetLine(const Tarvo& r, TextChunks& out, const HotNet& hot) {
    const Net& theNet = r.nets[hot.net];
    CoordType loX = 0xFFFF, loY = 0xFFFF, hiX = 0, hiY = 0;
    for (const Point& p : theNet.points) {
        loX = std::min(loX, p.x);
        loY = std::min(loY, p.y);
        hiX = std::max(hiX, p.x);
        hiY = std::max(hiY, p.y);
    }
    out << theNet.name << ' ' << uint64_t(theNet.pins.size()) << ' ' << loX << ' ' << loY << ' '
        << hiX << ' ' << hiY << ' ' << r.numSegments[hot.net] << ' ' << r.numVias[hot.net] << ' '
        << hot.overflow << ' ' << uint64_t(hot.overfullEdges.size());
    for (IdType e : hot.overfullEdges) writeEdge(r, out, e);
    out << '\n';
    out.endRecord();
}

}  // namespace

std::vector<HotNet> Tarvo::hotNets(size_t limit) const {
    // (net, edge) once per net on each overfull edge, from the edges' user
    // lists (sorted by net): few edges are overfull, many nets are not hot.
    std::vector<std::pair<IdType, IdType>> uses;
    for (IdType e = 0; e < edges.size(); ++e) {
        if (edgeOverflow(e) == 0) continue;
        IdType lastNet = noId;
        for (const SubNetIdType& user : edges[e].subnets) {
            if (user.netId != lastNet) uses.emplace_back(IdType(user.netId), e);
            lastNet = IdType(user.netId);
        }
    }
    std::sort(uses.begin(), uses.end());
    std::vector<HotNet> hot;
    for (const auto& [net, edge] : uses) {
        if (hot.empty() || hot.back().net != net) {
            hot.emplace_back();
            hot.back().net = net;
        }
        hot.back().overflow += edgeOverflow(edge);
        hot.back().overfullEdges.push_back(edge);
    }
    const size_t kept = std::min(limit, hot.size());
    std::partial_sort(hot.begin(), hot.begin() + kept, hot.end(), hotter);
    hot.resize(kept);
    return hot;
}

void Tarvo::writeHotNets(const std::string& filename) const {
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << "Could not open `" << filename << "' for writing." << std::endl;
        return;
    }
    {
        TextChunks out(file);
        out << "# net pins xlo ylo xhi yhi length vias overflow overfull_edges edges\n";
        for (const HotNet& hot : hotNets(hotNetLimit)) writeNetLine(*this, out, hot);
    }
    file.finishOrReport();
}
