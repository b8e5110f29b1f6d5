/*
 * Runs posted jobs on a fixed set of threads that share one mutex-guarded deque, each thread
 * taking the oldest job. Stopping empties the deque and wakes every thread, so jobs still queued
 * never run and the destructor waits only for the running ones.
 */
#include "tasks.h"

#include <utility>

namespace tavelo {

WorkQueue::WorkQueue(std::size_t threads) {
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        m_threads.emplace_back([this] { serve(); });
    }
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

void WorkQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkQueue::serve() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs outside the lock, so other threads can take jobs and post new ones meanwhile.
        job();
    }
}

} // namespace tavelo
