#pragma once
// Plain threads that run asynchronous commands off the event-loop thread. The pool is large
// because a task may block for minutes (a model download); the readiness poll must still find a
// free worker.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace oskra {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads = 16);
    // Runs the tasks already queued, then joins the workers; a task that blocks delays this.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);

private:
    void work();

    std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace oskra
