// CPU time, virtual memory and peak resident memory of this process, for
// the reports.

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "Tarvo.h"

double cpuTime() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double vmUsage() {
    std::ifstream stat("/proc/self/stat");
    if (!stat) return 0.0;
    std::string skipped;
    for (int i = 0; i < 22; ++i) stat >> skipped;
    double vsize = 0.0;
    stat >> vsize;
    return vsize / 1048576.0;
}

double peakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stod(line.substr(6)) / 1024.0;
    // Without the status file the resource usage has the same peak, in kB.
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}
