#pragma once
// What the benchmarks read of their own process.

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
