// Table generator: finds the potential topologies of every net of 4 to 9
// points and writes them as a C++ source file (see topology_table_text.h).
// Usage: steiner_table_generator <output.cpp>

#include <cstdio>
#include <string>
#include <vector>

#include "steiner/generator/potential_topologies.h"
#include "steiner/topology_table_text.h"

namespace {

using namespace steiner;

void appendDigits(std::string& text, uint32_t value, int digits) {
    for (int i = 0; i < digits; ++i, value >>= 6) text += tableDigits[value & 63];
}

std::string tableText(const PotentialTopologies& sets, std::vector<size_t>& degreeStart) {
    std::string text;
    for (int k = firstTableDegree; k <= maxTableDegree; ++k) {
        degreeStart.push_back(text.size());
        for (uint32_t c = 0; c < sets.classCount(k); ++c) {
            const TopologySet& set = sets.classSet(k, c);
            appendDigits(text, uint32_t(set.size()), 2);
            for (const RatedTopology& r : set) appendDigits(text, encodeTopology(r.topology), 3);
        }
    }
    degreeStart.push_back(text.size());
    return text;
}

// Written under a temporary name and renamed when complete, so that a failed
// run leaves no table behind.
bool writeSource(const std::string& path, const std::string& text,
                 const std::vector<size_t>& degreeStart) {
    const std::string partial = path + ".partial";
    FILE* out = std::fopen(partial.c_str(), "w");
    if (!out) return false;
    std::fprintf(out,
                 "// Written by the Steiner table generator; do not edit.\n"
                 "#include \"steiner/topology_table_text.h\"\n\n"
                 "const char steiner::topologyTableText[] =\n");
    const size_t line = 100;
    for (size_t at = 0; at < text.size(); at += line)
        std::fprintf(out, "    \"%s\"\n", text.substr(at, line).c_str());
    std::fprintf(out,
                 "    \"\";\n"
                 "const std::size_t steiner::topologyTableTextSize = %zu;\n"
                 "const std::size_t steiner::topologyTableDegreeStart[] = {",
                 text.size());
    for (size_t i = 0; i < degreeStart.size(); ++i)
        std::fprintf(out, "%s%zu", i ? ", " : "", degreeStart[i]);
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 && std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 1;
    }
    const PotentialTopologies sets(maxTableDegree);
    std::vector<size_t> degreeStart;
    const std::string text = tableText(sets, degreeStart);
    if (!writeSource(argv[1], text, degreeStart)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
