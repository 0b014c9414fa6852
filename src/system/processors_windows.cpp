#include "system/processors.h"

#include <windows.h>

int usable_processors() {
    // The processors of the process's affinity, where it has one.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        for (; process != 0; process &= process - 1) ++count;
        // The mask covers one processor group; a machine of more groups has
        // processors beyond it.
        DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        if (GetActiveProcessorGroupCount() <= 1 || all == 0) return count;
        return static_cast<int>(all);
    }
    DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return all == 0 ? 1 : static_cast<int>(all);
}
