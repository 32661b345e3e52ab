/*
 * Defines the pthread lock functions in the program itself, so that each call bumps a thread-local
 * counter and then goes on to the next definition, whose result is returned unchanged.
 */
#include "LockWatch.h"

#include <dlfcn.h>
#include <pthread.h>

namespace {

// Never reset: a caller takes a reading before and after and subtracts.
thread_local long tLocks = 0;

template <typename Function>
Function Next(const char* inName)
{
    // RTLD_NEXT skips this object's own definition; a plain lookup could find the wrapper itself,
    // which would then recurse without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, inName));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* ioMutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock next = Next<Lock>("pthread_mutex_lock");
    ++tLocks;
    return next(ioMutex);
}

__attribute__((visibility("default"))) int pthread_rwlock_rdlock(pthread_rwlock_t* ioLock)
{
    using Lock = int (*)(pthread_rwlock_t*);
    static const Lock next = Next<Lock>("pthread_rwlock_rdlock");
    ++tLocks;
    return next(ioLock);
}

__attribute__((visibility("default"))) int pthread_rwlock_wrlock(pthread_rwlock_t* ioLock)
{
    using Lock = int (*)(pthread_rwlock_t*);
    static const Lock next = Next<Lock>("pthread_rwlock_wrlock");
    ++tLocks;
    return next(ioLock);
}

}  // extern "C"

namespace TarnixBench {

long ThreadLockCount()
{
    return tLocks;
}

}  // namespace TarnixBench
