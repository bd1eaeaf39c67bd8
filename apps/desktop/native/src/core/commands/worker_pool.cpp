#include "core/commands/worker_pool.hpp"

namespace oskra {

WorkerPool::WorkerPool(std::size_t threads) {
    if (threads == 0) threads = 1;
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mu);
        m_stopping = true;
    }
    m_cv.notify_all();
    for (auto& t : m_threads) t.join();
}

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mu);
        m_queue.push_back(std::move(task));
    }
    m_cv.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mu);
            m_cv.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A task that throws must not take the worker (and the process) down with it.
        try {
            task();
        } catch (...) {
        }
    }
}

}  // namespace oskra
