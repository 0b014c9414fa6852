#include "system/processors.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

int usable_processors() {
#if defined(__linux__)
    // A process started under taskset or in a container may use fewer
    // processors than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int>(count);
}
