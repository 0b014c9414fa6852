#include "system/threads.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void* run_body(void* started) {
    const SystemThread& thread = *static_cast<const SystemThread*>(started);
    thread.body(thread.argument);
    return nullptr;
}

}  // namespace

bool start_thread(SystemThread& thread, void (*body)(void*), void* argument, std::size_t stack_bytes) {
    thread = SystemThread{body, argument};
    // The stack is mapped here, with an inaccessible page below it, so that
    // it is given back whole at the join: the C library keeps the stacks it
    // maps itself for later threads, mapped still.
    const long page_size = sysconf(_SC_PAGESIZE);
    const std::size_t page = page_size > 0 ? static_cast<std::size_t>(page_size) : 4096;
    std::size_t length = (stack_bytes + page - 1) / page * page;
    if (length < static_cast<std::size_t>(PTHREAD_STACK_MIN)) length = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    void* mapped = mmap(nullptr, length + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    pthread_attr_t attributes;
    pthread_t id{};
    bool started = false;
    if (mprotect(mapped, page, PROT_NONE) == 0 && pthread_attr_init(&attributes) == 0) {
        started = pthread_attr_setstack(&attributes, static_cast<char*>(mapped) + page, length) == 0 &&
                  pthread_create(&id, &attributes, run_body, &thread) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        munmap(mapped, length + page);
        return false;
    }
    thread.started = true;
    thread.handle = static_cast<std::uintptr_t>(id);
    thread.stack = mapped;
    thread.stack_length = length + page;
    return true;
}

void join_thread(SystemThread& thread) {
    if (!thread.started) return;
    pthread_join(static_cast<pthread_t>(thread.handle), nullptr);
    munmap(thread.stack, thread.stack_length);
    thread = SystemThread{};
}
