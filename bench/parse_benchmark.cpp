// Reading speed and memory: generates a Bookshelf design (by default about
// 1M nodes, 1M nets and 4M pins) into a temporary directory, reads it with
// parseInput and reports the CPU seconds of reading and the peak resident
// memory of the process.
//
// Usage: parse_benchmark [nodes [nets]]

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "Tarvo.h"
#include "bookshelf_generator.h"

namespace {

// Peak resident set size in MiB (VmHWM).
double peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0.0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0.0;
}

// User and system CPU seconds and minor page faults so far: on virtual
// machines the page faults of filling the records can cost as much as the
// reading, so the report shows them apart.
struct Usage {
    double user = 0.0, system = 0.0;
    long faults = 0;
};

Usage usageNow() {
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
    Usage u;
    u.user = r.ru_utime.tv_sec + r.ru_utime.tv_usec * 1e-6;
    u.system = r.ru_stime.tv_sec + r.ru_stime.tv_usec * 1e-6;
    u.faults = r.ru_minflt;
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    bench::DesignSize size;
    if (argc > 1) size.nodes = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    if (argc > 2) size.nets = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));

    char dirTemplate[] = "/tmp/tarvo_parse_bench_XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    bench::Generator generator(dirTemplate, "synth", size);
    const double genStart = cpuTime();
    const std::string aux = generator.write();
    const double genTime = cpuTime() - genStart;
    const double memBefore = peakMemoryMiB();

    TarvoParams params;
    params.PLSolFile = generator.solutionPath();
    Tarvo router(params, cpuTime());
    const Usage before = usageNow();
    const double start = cpuTime();
    router.parseInput(aux);
    const double parseTime = cpuTime() - start;
    const Usage after = usageNow();
    const double memPeak = peakMemoryMiB();

    uint64_t pins = 0;
    for (const Net& net : router.nets) pins += net.pins.size();
    std::cout << "\nparse benchmark: " << router.nodes.size() << " nodes, " << router.nets.size()
              << " nets, " << pins << " pins (generated in " << genTime << " s)\n"
              << "  parseInput CPU time : " << parseTime << " s (user " << after.user - before.user
              << " s, system " << after.system - before.system << " s, "
              << after.faults - before.faults << " minor page faults)\n"
              << "  peak memory (VmHWM) : " << memPeak << " MiB (" << memBefore
              << " MiB before reading)" << std::endl;

    for (const std::string& file : generator.files()) std::remove(file.c_str());
    rmdir(dirTemplate);
    return 0;
}
