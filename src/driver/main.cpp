#include <new>

#include "driver/driver.h"
#include "driver/messages.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
    ProgramArguments arguments;
    try {
        read_arguments(argc, argv, arguments);
    } catch (const std::bad_alloc&) {
        report_no_memory_unbuffered();
        return 1;
    }
    return vorn_main(static_cast<int>(arguments.texts.size()), arguments.pointers.data());
}
