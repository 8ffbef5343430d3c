/*
 * Threads started by the constructor share one locked queue: posting adds a job and wakes one of
 * them, and the destructor raises the stop flag, wakes them all and joins.
 */
#include "imaging/PagePool.h"

#include <algorithm>

CPagePool::CPagePool(int threads)
{
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    m_threads.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

CPagePool::~CPagePool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CPagePool::Post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CPagePool::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // The stop flag alone does not end a worker; jobs still queued are run first.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run unlocked, so other workers can take jobs meanwhile.
        job();
    }
}

CPagePool& CPagePool::Shared()
{
    static CPagePool pool;
    return pool;
}
