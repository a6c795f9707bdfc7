#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace lockstep {

// Runs tasks on the machine's cores until none is left. A running task may
// add more; those are taken before the ones that were waiting, so that work
// begun (the pieces of one image) ends soon and lets its memory go.
// Tasks must not throw: each keeps its own failure for its caller.
class TaskPool {
public:
    TaskPool() = default;
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Waits behind every task already added.
    void add(std::function<void()> task);
    // Goes before every task that is waiting.
    void addFirst(std::function<void()> task);

    // Runs every task, on the calling thread and on up to `threads` - 1
    // helpers (0: one per core), and returns when all have ended and none
    // is left. Where no helper thread can be had, the calling thread does
    // the work alone.
    void run(unsigned threads = 0);

private:
    void work();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _waiting;
    size_t _running = 0;
};

}  // namespace lockstep
