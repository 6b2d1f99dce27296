// Many independent pieces of work on several threads: each free thread takes
// the next piece as soon as it is done with its last, so that no thread
// waits while pieces remain, and the results come back on the calling thread
// in the order of the pieces.
#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace bw::sim {

// Threads for `jobs` (0: one per core), never more than the pieces.
inline int threadsFor(int jobs, long pieces) {
    long n = jobs > 0 ? jobs : static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(std::max(1L, std::min(n, pieces)));
}

// Runs work(index, thread) for index 0..count-1 on `threads` threads (thread
// 0..threads-1 says which one runs it). Each result goes to take(index,
// result) on the calling thread, in index order, as soon as it and every one
// before it are done; a result that is done early waits for its turn. When
// take returns false no further piece is started, the pieces already started
// are finished and dropped, and runInOrder returns false.
template <class Result, class Work, class Take>
bool runInOrder(long count, int threads, Work&& work, Take&& take) {
    if (count <= 0) return true;
    std::atomic<long> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::map<long, Result> done;  // finished, not yet taken

    auto worker = [&](int thread) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            long index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            Result r = work(index, thread);
            std::lock_guard<std::mutex> lock(mutex);
            done.emplace(index, std::move(r));
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker, t);

    bool all = true;
    for (long index = 0; index < count; ++index) {
        Result r;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done.count(index) != 0; });
            auto it = done.find(index);
            r = std::move(it->second);
            done.erase(it);
        }
        if (!take(index, r)) {
            all = false;
            stop = true;
            break;
        }
    }
    for (std::thread& t : pool) t.join();
    return all;
}

}  // namespace bw::sim
