#pragma once
// Plain threads that run asynchronous commands off the event-loop thread. A task may block for as
// long as the service takes to answer, which is without limit (a model download, a large document,
// or a service that hangs), so the pool grows a thread whenever a task finds none idle: blocked
// tasks never starve the others (the readiness poll, a settings change). Threads beyond the base
// count end after a quiet spell.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace oskra {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t base = 4, std::size_t most = 512,
                        std::chrono::milliseconds linger = std::chrono::seconds(30));
    // Runs the tasks already queued, then joins the workers; a task that blocks delays this.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);

    // Threads now running, idle or not; for tests and diagnostics.
    std::size_t threads() const;

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };

    void start(bool extra);  // with m_mu held
    void work(Worker* self, bool extra);

    const std::size_t m_most;
    const std::chrono::milliseconds m_linger;
    mutable std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::size_t m_idle = 0;
    std::size_t m_running = 0;
    std::list<Worker> m_workers;  // a list: a worker's address stays put while others come and go
};

}  // namespace oskra
