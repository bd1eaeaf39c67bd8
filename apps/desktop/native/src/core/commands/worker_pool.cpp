#include "core/commands/worker_pool.hpp"

namespace oskra {

WorkerPool::WorkerPool(std::size_t base, std::size_t most, std::chrono::milliseconds linger)
    : m_most(most < 1 ? 1 : most), m_linger(linger) {
    std::lock_guard lock(m_mu);
    for (std::size_t i = 0; i < base && i < m_most; ++i) start(false);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mu);
        m_stopping = true;
    }
    m_cv.notify_all();
    // No worker starts once stopping is set, so the list is stable now.
    for (auto& w : m_workers) w.thread.join();
}

void WorkerPool::start(bool extra) {
    // Threads that ended are joined here, where the list is changed anyway.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        it->thread.join();  // it has left its loop: this returns at once
        it = m_workers.erase(it);
    }
    Worker& w = m_workers.emplace_back();
    ++m_running;
    w.thread = std::thread([this, self = &w, extra] { work(self, extra); });
}

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mu);
        m_queue.push_back(std::move(task));
        if (m_idle < m_queue.size() && m_running < m_most && !m_stopping) start(true);
    }
    m_cv.notify_one();
}

std::size_t WorkerPool::threads() const {
    std::lock_guard lock(m_mu);
    return m_running;
}

void WorkerPool::work(Worker* self, bool extra) {
    std::unique_lock lock(m_mu);
    for (;;) {
        ++m_idle;
        const auto ready = [this] { return m_stopping || !m_queue.empty(); };
        const bool woke = extra ? m_cv.wait_for(lock, m_linger, ready) : (m_cv.wait(lock, ready), true);
        --m_idle;
        if (m_queue.empty() && (m_stopping || !woke)) break;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        // A task that throws must not take the worker (and the process) down with it.
        try {
            task();
        } catch (...) {}
        task = nullptr;  // its captures go before the lock is taken again
        lock.lock();
    }
    --m_running;
    self->done = true;
}

}  // namespace oskra
