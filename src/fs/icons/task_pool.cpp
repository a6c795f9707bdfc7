#include "fs/icons/task_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace lockstep {

void TaskPool::add(std::function<void()> task)
{
    {
        const std::lock_guard lock(_mutex);
        _waiting.push_back(std::move(task));
    }
    _changed.notify_one();
}

void TaskPool::addFirst(std::function<void()> task)
{
    {
        const std::lock_guard lock(_mutex);
        _waiting.push_front(std::move(task));
    }
    _changed.notify_one();
}

void TaskPool::work()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        // A running task may still add work: wait for it, or for its end.
        _changed.wait(lock, [&] { return !_waiting.empty() || _running == 0; });
        if (_waiting.empty())
            return;
        std::function<void()> task = std::move(_waiting.front());
        _waiting.pop_front();
        ++_running;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        --_running;
        if (_running == 0 && _waiting.empty())
            _changed.notify_all();
    }
}

void TaskPool::run(unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had: the calling thread does the rest alone.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace lockstep
