#pragma once
// Where the asynchronous commands run: a small pool for tasks that mostly
// wait (dialogs, the network, the credential store), and one separate thread
// for long file work (reading an upload, writing a workbook or a download),
// so that file work never holds up the pool. Answers go back through the
// command's Reply, which hands them to the window's thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavelo {

/// A number of threads serving one queue of jobs in order of arrival.
class WorkQueue {
  public:
    WorkQueue(std::size_t threads);
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;
    /// Drops the jobs not yet started and waits for the running ones.
    ~WorkQueue();

    void post(std::function<void()> job);

  private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

class TaskRunner {
  public:
    static constexpr std::size_t POOL_THREADS = 4;

    TaskRunner() : m_pool(POOL_THREADS), m_blocking(1) {}

    /// Runs a task on the pool.
    void spawn(std::function<void()> task) { m_pool.post(std::move(task)); }

    /// Runs long file work on the blocking-work thread.
    void spawn_blocking(std::function<void()> work) { m_blocking.post(std::move(work)); }

  private:
    WorkQueue m_pool;
    WorkQueue m_blocking;
};

} // namespace tavelo
