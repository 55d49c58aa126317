// The run-state file, binary: a fixed header (a magic text, the version, the
// design's fingerprint, the payload's length and checksum) and the payload
// (the negotiation, then every net's subnets with their layered routes).
// Numbers are stored as the machine holds them (little-endian on every
// machine the router is built for) and read back the same way.

#include "io/run_state_file.h"

#include <cstring>
#include <iostream>
#include <string_view>

#include "core/fatal_error.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace {

// Saves the state of a routing run to one binary file and loads it back for a later run on the
// same design and placement. Writing serialises the negotiation and then the routes into memory,
// and puts a header with fingerprint, length and checksum in front. Reading takes the whole file,
// checks the header against the current router, and only then parses the payload into a RunState.
// The payload has no field tags, so each put function and its read counterpart must agree in order
// and width. A bad file ends the run on reading, while a file that cannot be opened for writing is
// only reported.
const char magic[8] = {'T', 'a', 'r', 'v', 'o', 'R', 'S', '\n'};

// What ties a file to one design and placement.
struct Fingerprint {
    uint64_t nodes = 0, nets = 0, xTiles = 0, yTiles = 0, layers = 0;
    uint64_t planarEdges = 0, layeredEdges = 0;
    uint64_t capacities = 0;  // hash of both grids' edge capacities
    uint64_t pinGcells = 0;   // hash of every net's points

    // Comparing raw bytes works because all nine members are 64-bit and leave no padding. A
    // narrower member could bring in padding bytes of no fixed value and make equal fingerprints
    // differ.
    bool operator==(const Fingerprint& o) const {
        return std::memcmp(this, &o, sizeof(Fingerprint)) == 0;
    }
};

// Goes to the file as raw bytes, so its layout is the format: 8 + 4 + 4 + 72 + 8 + 8 = 104 bytes.
// `unused` fills what would otherwise be padding before the 64-bit members, and `version` must
// stay right behind the magic, where checkHeader reads it by itself.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t unused;
    Fingerprint fingerprint;
    uint64_t payloadBytes;
    uint64_t checksum;
};

// A 64-bit mix of words, for the fingerprint's hashes and the checksum.
struct Hash {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    // Each word is mixed with the state left by the earlier ones, so the order of the words counts
    // as well as their values.
    void add(uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
};

// Takes whole 8-byte words, then the remaining 0 to 7 bytes padded with zeros and combined with
// the length. For 20 bytes that is two words, then 4 bytes xor 20. The length makes zero bytes at
// the end count, which the padding alone would hide.
uint64_t bytesChecksum(std::string_view bytes) {
    Hash hash;
    size_t k = 0;
    for (; k + 8 <= bytes.size(); k += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + k, 8);
        hash.add(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + k, bytes.size() - k);
    hash.add(tail ^ bytes.size());
    return hash.h;
}

// Before layer assignment the planar grid is the routing grid; after it the
// grids have exchanged names.
const GcellGrid& planarGrid(const Tarvo& r) { return r.negotiatedGrid(); }
// Compares addresses, not contents, to pick the grid that is not being negotiated.
const GcellGrid& layeredGrid(const Tarvo& r) {
    return &r.negotiatedGrid() == &r.routingGrid ? r.fullGrid : r.routingGrid;
}

// Hashes the planar grid before the layered one whichever names they carry at the time, so a
// fingerprint taken after layer assignment can match one taken before it.
Fingerprint fingerprintOf(const Tarvo& r) {
    Fingerprint f;
    f.nodes = r.nodes.size();
    f.nets = r.nets.size();
    f.xTiles = r.xTiles;
    f.yTiles = r.yTiles;
    f.layers = r.numLayers;
    f.planarEdges = planarGrid(r).edges.size();
    f.layeredEdges = layeredGrid(r).edges.size();
    Hash caps;
    for (CapType c : planarGrid(r).edgeCaps) caps.add(c);
    for (CapType c : layeredGrid(r).edgeCaps) caps.add(c);
    f.capacities = caps.h;
    Hash points;
    for (const Net& net : r.nets) {
        // The point count goes in first to mark where a net begins; without it, a point moved from
        // the end of one net to the start of the next would leave the hash unchanged.
        points.add(net.points.size());
        // The order of the points matters too, since saved subnets refer to them by index. Point
        // (3,5,1) becomes 3 * 2^32 + 5 * 65536 + 1.
        for (const Point& p : net.points)
            points.add(uint64_t(p.x) << 32 | uint64_t(p.y) << 16 | p.z);
    }
    f.pinGcells = points.h;
    return f;
}

// Appends the payload's bytes, or (`measuring`) only counts them: the
// payload is measured first and then written into memory taken at once, since
// one grown by doubling holds up to three times its size while it is copied,
// at the end of the run, when the router's memory is at its largest.
class ByteWriter {
public:
    explicit ByteWriter(bool measuring = false) : measuring(measuring) {}
    // Stores the value's own bytes, so the argument's type sets the width in the file. Callers
    // cast where the member's type should not decide it.
    template <typename T>
    void put(const T& value) {
        append(&value, sizeof(T));
    }
    template <typename T>
    void putArray(const T* values, size_t count) {
        append(values, count * sizeof(T));
    }
    std::string bytes;
    size_t size = 0;

private:
    void append(const void* data, size_t n) {
        // Counted in both modes, so a measuring pass gives the exact size to reserve.
        size += n;
        if (!measuring) bytes.append(static_cast<const char*>(data), n);
    }
    bool measuring;
};

// Reads the payload; every read is checked against its end, so that a file
// whose checksum matches but whose counts do not is still refused.
class ByteReader {
public:
    ByteReader(std::string_view bytes, const std::string& file) : bytes(bytes), file(file) {}
    template <typename T>
    T get() {
        T value;
        need(sizeof(T));
        std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    template <typename T>
    void getArray(T* values, size_t count) {
        need(count * sizeof(T));
        std::memcpy(values, bytes.data() + at, count * sizeof(T));
        at += count * sizeof(T);
    }
    bool atEnd() const { return at == bytes.size(); }
    [[noreturn]] void fail(const std::string& what) const { tarvo::inputError(file, what); }

private:
    // `at` never passes the end, so the subtraction cannot wrap, whereas at + n could for a huge
    // n. With 100 bytes and `at` at 96, a request for 8 exceeds the 4 left and stops the run.
    void need(size_t n) const {
        if (n > bytes.size() - at)
            fail("the run state ends inside its routes; the file is damaged");
    }
    // Neither the bytes nor the file name is copied; both must outlive the reader.
    std::string_view bytes;
    const std::string& file;
    size_t at = 0;
};

void putNegotiation(const Tarvo& r, double viaFactor, ByteWriter& out) {
    out.put(viaFactor);
    // Written in the member's own type and read back as a float, so the two must change together.
    out.put(r.params.historyIncrement);
    out.put(uint8_t(r.params.weakCostFunction));
    out.put(uint32_t(r.ripUpEnd.iterations));
    const std::vector<EdgeCost>& costs = planarGrid(r).edgeCosts;
    out.put(uint64_t(costs.size()));
    out.putArray(costs.data(), costs.size());
}

void putRoutes(const Tarvo& r, ByteWriter& out) {
    // Neither the number of nets nor their ids are stored: the reader walks its own nets in the
    // same order, relying on the fingerprint for an equal count.
    for (const Net& net : r.nets) {
        out.put(uint32_t(net.subnets.size()));
        for (const SubNet& snet : net.subnets) {
            out.put(snet.one);
            out.put(snet.two);
            out.put(uint8_t(snet.routed));
            out.put(uint32_t(snet.segments.size()));
            out.putArray(snet.segments.data(), snet.segments.size());
        }
    }
}

void readNegotiation(const Tarvo& r, ByteReader& in, RunState& state) {
    state.viaFactor = in.get<double>();
    state.historyIncrement = in.get<float>();
    state.weakCostFunction = in.get<uint8_t>() != 0;
    state.ripUpIterations = in.get<uint32_t>();
    const uint64_t costs = in.get<uint64_t>();
    // Checked before the resize, so a wrong count neither sizes the vector nor shifts the reads
    // that follow.
    if (costs != planarGrid(r).edges.size())
        in.fail("the run state holds costs for " + std::to_string(costs) + " edges, the grid has " +
                std::to_string(planarGrid(r).edges.size()));
    state.planarCosts.resize(costs);
    in.getArray(state.planarCosts.data(), costs);
}

void readSubnet(const Tarvo& r, const Net& net, IdType netId, ByteReader& in, RunState& state) {
    RunState::Subnet s;
    s.one = in.get<CoordType>();
    s.two = in.get<CoordType>();
    s.routed = in.get<uint8_t>() != 0;
    if (s.one >= net.points.size() || s.two >= net.points.size() || s.one == s.two)
        in.fail("net " + std::to_string(netId) + " has a subnet between points it does not have");
    const uint32_t count = in.get<uint32_t>();
    const size_t first = state.segments.size();
    state.segments.resize(first + count);
    in.getArray(state.segments.data() + first, count);
    const IdType limit = IdType(layeredGrid(r).edges.size());
    // Edge ids must rise strictly within a subnet, which also rules out duplicates: 4, 9, 12
    // passes, 4, 9, 9 does not. The first id is not compared with the previous subnet's last, as
    // each route starts afresh.
    for (size_t k = first; k < state.segments.size(); ++k)
        if (state.segments[k] >= limit || (k > first && state.segments[k] <= state.segments[k - 1]))
            in.fail("net " + std::to_string(netId) +
                    " has a route through an edge the grid does not have");
    state.subnets.push_back(s);
    state.segmentStart.push_back(state.segments.size());
}

// Builds flat arrays with start offsets: the subnets of net n are those from netStart[n] up to
// netStart[n + 1], and segmentStart does the same for the edges of a subnet. Nets with 2, 0 and 1
// subnets give netStart 0, 2, 2, 3. The leading zeros let the first entry follow the same rule.
void readRoutes(const Tarvo& r, ByteReader& in, RunState& state) {
    state.netStart.reserve(r.nets.size() + 1);
    state.netStart.push_back(0);
    state.segmentStart.push_back(0);
    for (IdType n = 0; n < r.nets.size(); ++n) {
        const uint32_t count = in.get<uint32_t>();
        if (count > r.nets[n].points.size())
            in.fail("net " + std::to_string(n) + " has more subnets than points");
        for (uint32_t k = 0; k < count; ++k) readSubnet(r, r.nets[n], n, in, state);
        state.netStart.push_back(uint32_t(state.subnets.size()));
    }
}

std::string readWhole(const std::string& filename) {
    InputFile file = InputFile::openOrStop(filename, "cannot open `" + filename + "' for reading");
    std::string bytes;
    bytes.reserve(file.size());
    char chunk[1 << 16];
    // Reads until the end of the file; its reported size only serves the reservation.
    for (ssize_t n; (n = file.read(chunk, sizeof chunk)) != 0;) {
        if (n < 0) tarvo::inputError(filename, "the file cannot be read");
        bytes.append(chunk, size_t(n));
    }
    return bytes;
}

std::string describe(const Fingerprint& f) {
    return std::to_string(f.nodes) + " nodes, " + std::to_string(f.nets) + " nets, " +
           std::to_string(f.xTiles) + " x " + std::to_string(f.yTiles) + " x " +
           std::to_string(f.layers) + " gcells";
}

// The header, checked in the order that names the fault best: what the file
// is, its version, its length, the design it was written for, its checksum.
Header checkHeader(const Tarvo& r, const std::string& filename, std::string_view bytes) {
    Header h;
    if (bytes.size() < sizeof(magic) || std::memcmp(bytes.data(), magic, sizeof(magic)) != 0)
        tarvo::inputError(filename, "not a run-state file (written by -WriteRunState)");
    if (bytes.size() < sizeof(magic) + sizeof(uint32_t))
        tarvo::inputError(filename, "the run-state file is truncated");
    // Read before the full header is required, so a short file of another version is named as such
    // and not as truncated.
    std::memcpy(&h.version, bytes.data() + sizeof(magic), sizeof(uint32_t));
    if (h.version != runStateVersion)
        tarvo::inputError(filename, "a run-state file of version " + std::to_string(h.version) +
                                        "; this router reads version " +
                                        std::to_string(runStateVersion) +
                                        ": route once without -ReadRunState to write a new one");
    if (bytes.size() < sizeof(Header))
        tarvo::inputError(filename, "the run-state file is truncated");
    std::memcpy(&h, bytes.data(), sizeof(Header));
    // Cannot wrap, as the file is known to hold a full header here.
    const uint64_t payload = bytes.size() - sizeof(Header);
    if (payload != h.payloadBytes)
        tarvo::inputError(
            filename, payload < h.payloadBytes
                          ? "the run-state file is truncated (" + std::to_string(bytes.size()) +
                                " of " + std::to_string(sizeof(Header) + h.payloadBytes) + " bytes)"
                          : "the run-state file has bytes beyond its end");
    const Fingerprint here = fingerprintOf(r);
    if (!(h.fingerprint == here)) {
        // When all of these agree, the difference lies in the pin hash or the layered edge count,
        // so the message points to the placement.
        const bool sameCounts = describe(h.fingerprint) == describe(here) &&
                                h.fingerprint.capacities == here.capacities &&
                                h.fingerprint.planarEdges == here.planarEdges;
        tarvo::inputError(
            filename, sameCounts
                          ? "the run state was written for another placement: pass the "
                            "placement that run routed with -plSol and the moves with -UpdatePl"
                          : "the run state belongs to another design (" + describe(h.fingerprint) +
                                "; this design has " + describe(here) + ", or other capacities)");
    }
    if (bytesChecksum(bytes.substr(sizeof(Header))) != h.checksum)
        tarvo::inputError(filename, "the run-state file is damaged (its checksum does not match)");
    return h;
}

}  // namespace

void writeRunState(const Tarvo& router, double viaFactor, const std::string& filename) {
    // Both passes must make the same calls with the same arguments, or the reserved size will not
    // fit the payload.
    ByteWriter measure(true);
    putNegotiation(router, viaFactor, measure);
    putRoutes(router, measure);
    ByteWriter payload;
    payload.bytes.reserve(measure.size);
    putNegotiation(router, viaFactor, payload);
    putRoutes(router, payload);
    Header h;
    std::memcpy(h.magic, magic, sizeof(magic));
    h.version = runStateVersion;
    h.unused = 0;
    h.fingerprint = fingerprintOf(router);
    h.payloadBytes = payload.bytes.size();
    h.checksum = bytesChecksum(payload.bytes);

    OutputFile out(filename);
    if (!out.isOpen()) {
        out.reportFailure();
        return;
    }
    std::cout << "writing " << filename << " ..." << std::endl;
    out.write(std::string_view(reinterpret_cast<const char*>(&h), sizeof(Header)));
    out.write(payload.bytes);
    out.finishOrReport();
}

RunState readRunState(const Tarvo& router, const std::string& filename) {
    const std::string bytes = readWhole(filename);
    // Called for its checks, which must come first: the parsing below relies on a full header
    // being present and on the net count matching.
    checkHeader(router, filename, bytes);
    ByteReader in(std::string_view(bytes).substr(sizeof(Header)), filename);
    RunState state;
    readNegotiation(router, in, state);
    readRoutes(router, in, state);
    if (!in.atEnd()) in.fail("the run state has bytes after its last net; the file is damaged");
    return state;
}
