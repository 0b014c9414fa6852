#pragma once

#include <cstddef>
#include <cstdint>

// A thread of the program's own, started with a stack of a stated size: the
// system's default reserves megabytes a thread, which a limit on the address
// space (ulimit -v) counts in full, so that it would leave no room for the
// listing itself.

// The stack of a thread that lists: the listing keeps its large buffers on
// the heap, and its deepest calls need a few tens of KiB. The sanitizers
// keep state of their own on a thread's stack and make every frame larger.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VORN_THREAD_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VORN_THREAD_STACK_SANITIZED 1
#endif
#endif
#ifdef VORN_THREAD_STACK_SANITIZED
constexpr std::size_t thread_stack_size = std::size_t{4} << 20;
#else
constexpr std::size_t thread_stack_size = std::size_t{256} * 1024;
#endif

// Held at one place from its start to its join: the thread reads its body there.
struct SystemThread {
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    bool started = false;
    std::uintptr_t handle = 0;  // the system's thread
    void* stack = nullptr;      // POSIX: the stack's mapping, given back at the join
    std::size_t stack_length = 0;
};

// Starts `body(argument)` on a new thread with a stack of `stack_bytes` at
// least; false, with nothing held, when the system cannot give the thread
// or its stack.
bool start_thread(SystemThread& thread, void (*body)(void*), void* argument, std::size_t stack_bytes);
// Waits for a started thread to end and gives back its stack.
void join_thread(SystemThread& thread);
