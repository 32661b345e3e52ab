#pragma once
// Counts the blocking lock calls of the calling thread (pthread mutexes and read-write locks,
// which std::mutex, std::shared_mutex and the C library's own waits go through) by standing in
// for those pthread entry points in the benchmark program and forwarding to the C library's.
// A render call that takes no blocking lock leaves the count where it was. Try-locks are not
// counted: they never wait.

namespace TarnixBench {

long ThreadLockCount();

}  // namespace TarnixBench
