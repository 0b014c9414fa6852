#include <memory>
#include <new>

#include "driver/driver.h"
#include "driver/messages.h"
#include "system/arguments.h"
#include "system/standard_streams.h"

int main(int argc, char** argv) {
    // Before anything is opened, which could take a closed stream's place.
    const ClosedStreams closed = guard_standard_streams();
    // The run's buffers come before anything else takes memory: a run that
    // is short of it fails here, where it can still say so, rather than at
    // a small allocation whose failure no exception can report.
    std::unique_ptr<Run> run = make_run();
    if (run == nullptr) {
        report_no_memory_unbuffered();
        return 1;
    }
    run->closed = closed;
    ProgramArguments arguments;
    try {
        read_arguments(argc, argv, arguments);
    } catch (const std::bad_alloc&) {
        report_no_memory_unbuffered();
        return 1;
    }
    return vorn_main(*run, static_cast<int>(arguments.texts.size()), arguments.pointers.data());
}
