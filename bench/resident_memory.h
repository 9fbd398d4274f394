#pragma once

#include <fstream>
#include <string>

namespace probe {

// A process's resident memory now, in MB: VmRSS of /proc/PROCESS/status ("self" or a PID).
inline double residentMb(const std::string& process) {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

} // namespace probe
