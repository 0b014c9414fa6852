#pragma once

#include <condition_variable>
#include <mutex>

// A mutex and a condition variable whose use clang checks at compile time
// (-Wthread-safety): the fields a lock guards say so, and so do the
// functions that must hold it. The C++ library's own types carry no such
// marks; elsewhere the marks expand to nothing.

#if defined(__clang__)
#define THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

struct CAPABILITY("mutex") Mutex {
    std::mutex native;
    void lock() ACQUIRE() { native.lock(); }
    void unlock() RELEASE() { native.unlock(); }
};

// Holds the mutex for its scope.
struct SCOPED_CAPABILITY MutexLock {
    Mutex& mutex;
    explicit MutexLock(Mutex& held) ACQUIRE(held) : mutex(held) { mutex.lock(); }
    ~MutexLock() RELEASE() { mutex.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
};

// Waited on in a loop over its predicate, with the mutex held: wait leaves
// the mutex while it sleeps and holds it again when it returns.
struct CondVar {
    std::condition_variable native;
    void wait(Mutex& mutex) REQUIRES(mutex) {
        std::unique_lock<std::mutex> held(mutex.native, std::adopt_lock);
        native.wait(held);
        held.release();
    }
    void notify_one() { native.notify_one(); }
    void notify_all() { native.notify_all(); }
};
