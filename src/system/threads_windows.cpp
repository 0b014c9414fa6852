#include "system/threads.h"

#include <windows.h>

namespace {

DWORD WINAPI run_body(LPVOID started) {
    const SystemThread& thread = *static_cast<const SystemThread*>(started);
    thread.body(thread.argument);
    return 0;
}

}  // namespace

bool start_thread(SystemThread& thread, void (*body)(void*), void* argument, std::size_t stack_bytes) {
    thread = SystemThread{body, argument};
    // The size is what the stack may grow to; the system gives it back at the end.
    HANDLE handle = CreateThread(nullptr, stack_bytes, run_body, &thread, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) return false;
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
