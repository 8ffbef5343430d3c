// A bounded pool of worker threads for page work (decoding and encoding page images), one per
// core, and a queue of one operation's jobs whose results are taken back in the order they
// were posted. Jobs only touch the pixels and bytes handed to them: files, the document and
// the progress display stay on the calling thread. Plain std::mutex and condition variables
// throughout, so that ThreadSanitizer sees every hand-over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CPagePool {
public:
    // threads <= 0: one per core.
    explicit CPagePool(int threads = 0);
    // Runs the jobs already posted, then joins the workers.
    ~CPagePool();
    CPagePool(const CPagePool&) = delete;
    CPagePool& operator=(const CPagePool&) = delete;

    int Threads() const { return int(m_threads.size()); }
    void Post(std::function<void()> job);

    // The program's pool, made on first use.
    static CPagePool& Shared();

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// One operation's jobs on a pool. Each job gets the operation's cancel flag, which it polls so
// that a cancelled operation ends quickly. Destroying the queue cancels what is left and waits
// for every running job, so nothing a job holds outlives the operation.
template <typename Result> class COrderedJobs {
public:
    using Job = std::function<Result(const std::atomic<bool>& cancelled)>;

    explicit COrderedJobs(CPagePool& pool) : m_pool(pool), m_state(std::make_shared<State>()) {}
    ~COrderedJobs()
    {
        Cancel();
        std::unique_lock lock(m_state->mutex);
        m_state->done.wait(lock, [&] { return m_state->running == 0; });
    }
    COrderedJobs(const COrderedJobs&) = delete;
    COrderedJobs& operator=(const COrderedJobs&) = delete;

    void Post(Job job)
    {
        auto slot = std::make_shared<Slot>();
        {
            std::lock_guard lock(m_state->mutex);
            m_state->waiting.push_back(slot);
            ++m_state->running;
        }
        m_pool.Post([state = m_state, slot, job = std::move(job)]() mutable {
            std::optional<Result> result;
            try {
                result.emplace(job(state->cancelled));
            } catch (...) {
                slot->failed = true;
            }
            std::lock_guard lock(state->mutex);
            slot->result = std::move(result);
            slot->finished = true;
            --state->running;
            state->done.notify_all();
        });
    }

    // Jobs posted and not yet taken.
    int Pending() const
    {
        std::lock_guard lock(m_state->mutex);
        return int(m_state->waiting.size());
    }

    // Waits for the oldest job and takes its result. While it waits, idle() runs about every
    // `pollMs` milliseconds on the calling thread; when it answers false the operation is
    // cancelled and Next answers nothing. Nothing too when there is no job or the job threw.
    std::optional<Result> Next(const std::function<bool()>& idle = {}, int pollMs = 50)
    {
        std::unique_lock lock(m_state->mutex);
        if (m_state->waiting.empty())
            return std::nullopt;
        const std::shared_ptr<Slot> slot = m_state->waiting.front();
        while (!slot->finished) {
            m_state->done.wait_for(lock, std::chrono::milliseconds(pollMs), [&] { return slot->finished; });
            if (!slot->finished && idle) {
                lock.unlock();
                const bool goOn = idle();
                lock.lock();
                if (!goOn) {
                    m_state->cancelled = true;
                    return std::nullopt;
                }
            }
        }
        m_state->waiting.pop_front();
        if (slot->failed || !slot->result)
            return std::nullopt;
        return std::move(slot->result);
    }

    void Cancel() { m_state->cancelled = true; }
    bool Cancelled() const { return m_state->cancelled; }

private:
    struct Slot {
        bool finished = false;
        bool failed = false;
        std::optional<Result> result;
    };
    struct State {
        mutable std::mutex mutex;
        std::condition_variable done;
        std::deque<std::shared_ptr<Slot>> waiting;
        int running = 0;
        std::atomic<bool> cancelled{false};
    };

    CPagePool& m_pool;
    std::shared_ptr<State> m_state;
};
