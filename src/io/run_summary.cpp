// The run summary for placers and scripts: one JSON document with the
// design, the grid, the options that change results, where and how the run
// ended, the final statistics, overflow per layer, the congestion metrics,
// CPU seconds per phase and the peak memory. Key names are listed in README.

#include "io/run_summary.h"

#include <cmath>
#include <iostream>

#include "Tarvo.h"
#include "core/congestion_metrics.h"
#include "core/statistics.h"
#include "io/json_writer.h"
#include "io/output_file.h"

namespace {

// The design's name: the .aux file's name without folder and extension.
std::string designName(const std::string& auxFile) {
    // A path without a slash is used whole. Otherwise the text after the last slash is kept, so
    // `bench/a1.aux' becomes `a1.aux' here and `a1' once the extension is cut.
    const size_t slash = auxFile.find_last_of('/');
    std::string name = slash == std::string::npos ? auxFile : auxFile.substr(slash + 1);
    const size_t dot = name.rfind(".aux");
    // The extension is cut only at the very end and only when something precedes it: `a.aux.bak'
    // keeps its full name, and a file named just `.aux' does not end up with an empty one.
    if (dot != std::string::npos && dot + 4 == name.size() && dot > 0) name.resize(dot);
    return name;
}

// The clock counts microseconds; differences of its readings carry noise below.
double microseconds(double seconds) { return std::round(seconds * 1e6) / 1e6; }

// The 3-d flag wins when both are set, and neither means 2-d. writeOptions passes the router's
// flags and then the given ones, so both of its keys draw on the same three words.
const char* routingMode(bool twoPointFiveD, bool threeD) {
    return threeD ? "3d" : twoPointFiveD ? "2.5d" : "2d";
}

// Adds two sibling members to whatever object is open, so the caller must have opened the root
// object first.
void writeDesign(JsonWriter& json, const Tarvo& r, const RunEnd& end) {
    json.openObject("design");
    json.string("name", designName(end.auxFile));
    json.string("aux_file", end.auxFile);
    json.string("placement_file", end.options.PLSolFile);
    json.integer("nets", r.nets.size());
    json.integer("nodes", r.nodes.size());
    json.closeObject();
    json.openObject("grid");
    json.integer("x_tiles", r.xTiles);
    json.integer("y_tiles", r.yTiles);
    json.integer("layers", r.numLayers);
    json.integer("tile_width", r.tileWidth);
    json.integer("tile_height", r.tileHeight);
    json.integer("origin_x", r.minX);
    json.integer("origin_y", r.minY);
    json.closeObject();
}

// The options the run used; beside each value that reconciliation may
// change, the value given. The routing mode is the one routed (a one-layer
// design routes in 2-d whatever was asked), and layer assignment counts as
// used when the congestion estimate forces it for the route file. Last,
// whether the history costs named were read (a file not there yet leaves
// the default costs).
void writeOptions(JsonWriter& json, const Tarvo& r, const TarvoParams& p, bool historyCostsRead) {
    // Three sets of options meet here: p as the run started with them, `given' as they stood
    // before reconciliation, and `run' as the router holds them now. The same field can differ
    // among them, so a new key must choose its source with care.
    const GivenOptions& given = p.given;
    const TarvoParams& run = r.getParams();
    json.openObject("options");
    json.string("routing_mode", routingMode(run.twoPointFiveD, run.threeD));
    json.string("routing_mode_given", routingMode(given.twoPointFiveD, given.threeD));
    // A congestion estimate without an output file does not count: the value is then layerAssign
    // alone.
    json.boolean("layer_assignment",
                 p.layerAssign || (p.writeCongestionEst && !p.outputFile.empty()));
    json.boolean("layer_assignment_given", given.layerAssign);
    json.boolean("initial_steiner", p.initialSteiner);
    json.boolean("min_bends", p.minBends);
    json.boolean("inevitable", p.inevitable);
    json.boolean("weak_cost_function", p.weakCostFunction);
    json.boolean("epsilon_sharing", p.epsilonSharing);
    json.number("epsilon", p.epsilon);
    json.number("via_factor", p.viaFactor);
    json.number("history_increment", p.historyIncrement);
    json.number("history_increment_given", given.historyIncrement);
    json.boolean("history_adjust", p.histAdjust);
    json.number("rip_up_period_cap", p.ratioCap);
    json.number("pin_blockage_factor", p.pinBlockageFactor);
    json.boolean("initial_route_only", p.initialRouteOnly);
    json.integer("max_rip_iterations", p.maxRipIter);
    json.integer("max_non_improving_iterations", p.maxNonimprovingIter);
    json.boolean("stop_when_stalled", p.stopWhenStalled);
    json.integer("stuck_iterations", p.stuckIter);
    json.integer("rip_up_nets", p.ripUpNets);
    json.boolean("rebuild_trees", p.allowRebuild);
    json.number("time_out", p.timeOut);
    json.integer("max_greedy_iterations", p.maxGreedyIter);
    json.integer("max_greedy_iterations_given", given.maxGreedyIter);
    json.integer("greedy_corridor", p.greedyCorridor);
    json.number("search_weight", p.searchWeight);
    json.string("cost_clock", p.cpuClock ? "cpu" : "work");
    json.signedInteger("seed", p.seed);
    json.boolean("seed_from_clock", p.seedFromClock);
    json.boolean("congestion_estimate_mode", p.writeCongestionEst);
    json.string("read_subnet_state", p.readSubNetFile);
    json.string("read_history_costs", p.readHistoryCostsChangeFile);
    json.boolean("history_costs_read", historyCostsRead);
    json.string("placement_update", p.readNewPLFile);
    json.closeObject();
}

void writeStatistics(JsonWriter& json, const Tarvo& r, const RoutingStatistics& s) {
    json.openObject("statistics");
    json.integer("routable_nets", r.routableNets);
    json.integer("multi_point_nets", s.netsCounted);
    json.integer("nets_routed", s.netsRouted);
    json.integer("length", s.routedLen);
    // A one-layer grid reports the separate twoDVias count under the same key, so scripts need not
    // tell the two cases apart.
    json.integer("vias", r.numLayers == 1 ? s.twoDVias : s.viasUsed);
    json.number("wirelength", s.wirelength);
    // Taken from the router, while the options object has the value the run started with; the two
    // differ when a phase has rescaled the factor.
    json.number("via_factor", r.getParams().viaFactor);
    json.integer("hpwl", s.hpwl);
    json.integer("overfull_edges", s.overfullEdges);
    json.integer("total_overflow", s.totalOverflow);
    json.integer("max_overflow", s.maxOverfill);
    json.integer("total_overflow_real", s.totalOverfillReal);
    json.integer("max_overflow_real", s.maxOverfillReal);
    json.integer("inevitable_overflow", s.inevitableOverflow);
    json.closeObject();
    json.openArray("layers");
    // The entries carry no layer number. A reader knows the layer only by its position, so the
    // order of layerOverflows() is part of the format.
    for (const LayerOverflow& layer : r.layerOverflows()) {
        json.openObject();
        json.integer("overflow", layer.overflow);
        json.integer("overfull_edges", layer.overfullEdges);
        json.closeObject();
    }
    json.closeArray();
}

void writeCongestionMetrics(JsonWriter& json, const CongestionMetrics& m) {
    // The keys run parallel to m.ace and must keep its order. If aceCount grows without a new key
    // here, the array still compiles but its last entry is a null pointer; if it shrinks, the
    // initializer no longer fits.
    const char* const aceKeys[CongestionMetrics::aceCount] = {"ace_0_5", "ace_1", "ace_2", "ace_5"};
    json.openObject("congestion");
    json.integer("edges", m.edges);
    for (int i = 0; i < CongestionMetrics::aceCount; ++i) json.number(aceKeys[i], m.ace[i]);
    json.number("rc", m.rc);
    json.number("peak", m.peak);
    json.integer("edges_over_100", m.edgesOver100);
    json.closeObject();
}

void writeResources(JsonWriter& json, const RunEnd& end) {
    // Indexed by the same phase number as end.timings.seconds, so reordering the phases without
    // these keys would put times under the wrong names.
    const char* const phaseKeys[phaseCount] = {"initialization", "initial_routing",
                                               "rip_up_reroute", "layer_assignment",
                                               "greedy_improvement"};
    json.openObject("cpu_seconds");
    for (int i = 0; i < phaseCount; ++i)
        json.number(phaseKeys[i], microseconds(end.timings.seconds[i]));
    // A reading of its own, not the sum of the phases, so the two need not agree. Rounding works
    // as for the phases: 0.1234564 is written as 0.123456.
    json.number("total", microseconds(end.totalSeconds));
    json.closeObject();
    // Belongs to the root object, beside the CPU times, and is read at this moment rather than
    // taken from `end'.
    json.number("peak_memory_mb", peakMemoryMB());
}

}  // namespace

// Builds the whole document in memory, then writes it in one piece. The helpers close what they
// open, so the nesting stays balanced between the sections, and their call order is the order of
// the keys in the file.
void Tarvo::writeRunSummary(const std::string& filename, const RunEnd& end) const {
    JsonWriter json;
    json.openObject();
    json.string("version", Tarvoversion);
    writeDesign(json, *this, end);
    writeOptions(json, *this, end.options, end.historyCostsRead);
    json.openObject("exit");
    json.integer("status", end.status);
    json.string("stopped_after", end.stoppedAfter);
    json.openArray("failed_outputs");
    // Array elements have no key, hence the empty first argument. The list was filled before this
    // call, so a failure to write the summary itself cannot appear in it.
    for (const std::string& failure : end.failedOutputs) json.string({}, failure);
    json.closeArray();
    json.string("rip_up_stop", ripUpEnd.stop);
    json.integer("rip_up_iterations", ripUpEnd.iterations);
    json.integer("best_iteration", ripUpEnd.bestIteration);
    json.closeObject();
    json.openObject("work");
    json.integer("subnets_routed", workClock.subnetsRouted);
    json.integer("subnet_box_gcells", workClock.boxGcells);
    json.number("clock_seconds", clockSeconds());
    json.closeObject();
    writeStatistics(json, *this, end.statistics);
    writeCongestionMetrics(json, end.metrics);
    writeResources(json, end);
    json.closeObject();

    // Opened only once the text is complete. If that fails, the message goes to standard output
    // and the method returns normally with nothing written.
    OutputFile file(filename);
    if (!file.isOpen()) {
        std::cout << "Could not open `" << filename << "' for writing." << std::endl;
        return;
    }
    file.write(json.text());
    file.finishOrReport();
}
