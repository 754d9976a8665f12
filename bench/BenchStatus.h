#pragma once
// What the benchmarks read of their own process.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB; -1 when unknown.
inline double statusMiB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(k, 0) == 0)
            return std::atof(line.c_str() + k.size()) / 1024.0;
    }
    return -1;
}

// The load average of the machine, on a line of its own: a benchmark's
// figures say little without it on a shared machine.
inline void printLoadAverage(const char *when)
{
    double avg[3] = {-1, -1, -1};
#ifdef __linux__
    if (getloadavg(avg, 3) < 0)
        avg[0] = avg[1] = avg[2] = -1;
#endif
    std::printf("load average %s: %.2f %.2f %.2f\n", when, avg[0], avg[1], avg[2]);
    std::fflush(stdout);
}
