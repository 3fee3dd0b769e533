/*
 * Runs WorkTeam loops by handing each woken worker a pointer to the shared part function and its
 * part number, while the calling thread runs part 0 and any parts past the team size. Workers are
 * started lazily by reserve and then loop in work: each sleeps on its own go semaphore, runs its
 * part, and counts down pending_. The worker that brings pending_ to zero releases done_, which
 * the caller waits on. Exceptions are kept per part in errors_ and rethrown afterwards, lowest
 * part first. The destructor sets stop_ and wakes every worker so that its loop returns.
 */
#include "model/workteam.hpp"

#include <algorithm>

namespace trelk::model {

// stop_ is set before the releases, so each woken worker sees it and returns instead of calling
// part_.
WorkTeam::~WorkTeam() {
  stop_ = true;
  for (auto& w : workers_) w->go.release();
  for (auto& w : workers_) w->thread.join();
}

int WorkTeam::reserve(int n) {
  if (n < 1) return 1;
  // Stops at n - 1 workers, since the caller is the nth, or after the first failed start. For
  // example, reserve(4) with two workers starts only worker 3.
  while (!start_failed_ && static_cast<int>(workers_.size()) < n - 1) {
    const int t = static_cast<int>(workers_.size()) + 1;
    try {
      if (start_hook_) start_hook_(t);
      workers_.push_back(std::make_unique<Worker>());
      Worker* me = workers_.back().get();
      try {
        me->thread = std::thread([this, t, me] { work(t, *me); });
      } catch (...) {
        // Drops the Worker that was just pushed, so workers_ holds only started threads.
        workers_.pop_back();
        throw;
      }
    } catch (...) {
      // No thread (the system's limit) or no memory for one: the team stays as it is.
      start_failed_ = true;
    }
  }
  // For example, n = 8 with 3 workers started returns 4.
  return std::min(n, static_cast<int>(workers_.size()) + 1);
}

std::vector<std::thread::id> WorkTeam::threads(int n) const {
  std::vector<std::thread::id> ids(static_cast<std::size_t>(n < 1 ? 1 : n), std::this_thread::get_id());
  const int m = std::min(n, static_cast<int>(workers_.size()) + 1);
  for (int t = 1; t < m; ++t) ids[static_cast<std::size_t>(t)] = workers_[static_cast<std::size_t>(t - 1)]->thread.get_id();
  return ids;
}

void WorkTeam::run(int n, const std::function<void(int)>& part) {
  if (n < 1) n = 1;
  // A call made from inside a part sees running_ set and gets m = 1, so its parts run serially.
  const int m = running_ ? 1 : reserve(n);
  if (m == 1) {
    // On the calling thread alone, part after part; every part runs, the lowest failing
    // part's exception is thrown at the end.
    std::exception_ptr first;
    for (int t = 0; t < n; ++t) {
      try {
        part(t);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
    return;
  }
  part_ = &part;
  errors_.assign(static_cast<std::size_t>(n), nullptr);
  // pending_ is set before any worker is woken, so the countdown covers every worker part.
  pending_.store(m - 1, std::memory_order_relaxed);
  running_ = true;
  for (int t = 1; t < m; ++t) workers_[static_cast<std::size_t>(t - 1)]->go.release();
  try {
    part(0);
  } catch (...) {
    errors_[0] = std::current_exception();
  }
  for (int t = m; t < n; ++t) {
    try {
      part(t);
    } catch (...) {
      errors_[static_cast<std::size_t>(t)] = std::current_exception();
    }
  }
  // errors_ and part_ are reset or read only after the last worker has signalled.
  done_.acquire();
  running_ = false;
  part_ = nullptr;
  for (const std::exception_ptr& e : errors_) {
    if (e) std::rethrow_exception(e);
  }
}

void WorkTeam::work(int t, Worker& me) {
  for (;;) {
    me.go.acquire();
    if (stop_) return;
    try {
      (*part_)(t);
    } catch (...) {
      errors_[static_cast<std::size_t>(t)] = std::current_exception();
    }
    // fetch_sub returns the previous count, so only the worker that sees 1 releases done_.
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.release();
  }
}

}  // namespace trelk::model
