// Reading speed and memory of both input forms: generates a design (by
// default 1M nets and about 4.4M pins on 800k cells) with the project's
// generator into a temporary directory, in its Bookshelf and its .gr form,
// and reads each in a process of its own, so that each reader's peak
// resident memory is its own. Reports the CPU seconds of parseInput and the
// peak memory (VmHWM) of the reading process.
//
// Usage: parse_benchmark [nets]
//        parse_benchmark -read <design.aux> <placement>   (one reading)
//        parse_benchmark -read <design.gr>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "../tools/design_generator.h"
#include "../tools/design_writer.h"
#include "../tools/gr_writer.h"
#include "Tarvo.h"

namespace {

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

// Reads one design and prints the figures of its reading.
int readOne(const std::string& design, const std::string& placement) {
    TarvoParams params;
    params.PLSolFile = placement;
    Tarvo router(params, cpuTime());
    const double memBefore = peakMemoryMB();
    std::streambuf* console = std::cout.rdbuf(nullptr);  // the readers' own messages
    const Usage before = usageNow();
    router.parseInput(design);
    const Usage after = usageNow();
    std::cout.rdbuf(console);
    uint64_t pins = 0;
    for (const Net& net : router.nets) pins += net.pins.size();
    std::cout << "reading " << design << ": " << router.nodes.size() << " nodes, " << router.nets.size()
              << " nets, " << pins << " pins\n"
              << "  parseInput CPU time : " << (after.user - before.user) + (after.system - before.system)
              << " s (user " << after.user - before.user << " s, system " << after.system - before.system
              << " s, " << after.faults - before.faults << " minor page faults)\n"
              << "  peak memory (VmHWM) : " << peakMemoryMB() << " MiB (" << memBefore << " MiB before reading)"
              << std::endl;
    return 0;
}

std::string shellWord(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "-read") return readOne(argv[2], argc > 3 ? argv[3] : "");

    gen::Options opt;
    opt.nets = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    opt.name = "synth";
    char dirTemplate[] = "/tmp/tarvo_parse_bench_XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    opt.dir = dirTemplate;
    std::string aux, gr;
    const double genStart = cpuTime();
    {
        gen::Design design(opt);
        design.generate();
        aux = gen::Writer(design).write();
        gr = gen::GrWriter(design).write();
    }
    std::cout << "parse benchmark: generated in " << cpuTime() - genStart << " s" << std::endl;
    // This program again, found however it was started.
    const std::string self = shellWord(std::filesystem::read_symlink("/proc/self/exe").string()) + " -read ";
    int status = std::system((self + shellWord(aux) + " " + shellWord(opt.dir + "/synth.solution.pl")).c_str());
    status |= std::system((self + shellWord(gr)).c_str());
    std::filesystem::remove_all(dirTemplate);
    return status == 0 ? 0 : 1;
}
