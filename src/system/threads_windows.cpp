#include "system/threads.h"

#include <windows.h>

#include <new>

namespace {

struct ThreadStart {
    void (*body)(void*);
    void* argument;
};

DWORD WINAPI run_body(LPVOID start) {
    ThreadStart* taken = static_cast<ThreadStart*>(start);
    ThreadStart copy = *taken;
    delete taken;
    copy.body(copy.argument);
    return 0;
}

}  // namespace

bool start_thread(SystemThread& thread, void (*body)(void*), void* argument, std::size_t stack_bytes) {
    thread = SystemThread{};
    ThreadStart* start = new (std::nothrow) ThreadStart{body, argument};
    if (start == nullptr) return false;
    // The size is what the stack may grow to; the system gives it back at the end.
    HANDLE handle = CreateThread(nullptr, stack_bytes, run_body, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        delete start;
        return false;
    }
    thread.started = true;
    thread.handle = reinterpret_cast<std::uintptr_t>(handle);
    return true;
}

void join_thread(SystemThread& thread) {
    if (!thread.started) return;
    HANDLE handle = reinterpret_cast<HANDLE>(thread.handle);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    thread = SystemThread{};
}
