// CPU time and virtual memory of this process, for every report.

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
