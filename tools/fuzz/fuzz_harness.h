#pragma once
// Shared by the fuzz targets: rejected inputs end the run through
// tarvo::endRun, which in these builds throws RunEnded instead of ending the
// process, so one process tries many inputs. An exception rather than a
// long jump, because the readers and the router hold their files and memory
// in objects whose destructors must run for the next input to start clean
// (and for the leak checker to stay quiet).
//
// Readers open files by name: each input is written to a file in a private
// folder (on /dev/shm when there is one) beside a copy of the bundled
// example, whose files the targets replace one at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tarvo.h"

namespace fuzz {

struct RunEnded {
    int status;
};

// Once per process: the run-end hook, quiet standard output, the work folder
// holding a copy of the example.
void setUp();

// The work folder's path of `name`.
std::string workFile(const std::string& name);
// Writes `text` to the work folder's `name` and returns its path.
std::string writeWorkFile(const std::string& name, std::string_view text);
// Puts the example's own file `name` back.
void restoreExampleFile(const std::string& name);

// A router over the work folder's tiny.aux (parsed, and initialized when
// `init`), built with `params`; null when the input was rejected.
std::unique_ptr<Tarvo> tinyRouter(TarvoParams params, bool init);
TarvoParams tinyParams(const std::vector<std::string>& options = {});
// The options of a first line "#! option ..." of `text`, which loses it.
std::vector<std::string> takeOptionLine(std::string_view& text);

// Grids up to this many gcells are initialized and routed; larger ones are
// valid input whose memory is the machine's business, not a fault.
const uint64_t maxFuzzedGcells = 4096;
bool smallGrid(const Tarvo& router);

// Initializes a parsed router and routes it once when its grid is small.
void initializeAndRoute(Tarvo& router);

// Runs `step`; a rejected input (RunEnded) is an expected outcome.
template <typename Step>
bool survive(Step step) {
    try {
        step();
        return true;
    } catch (const RunEnded&) {
        return false;
    }
}

}  // namespace fuzz
