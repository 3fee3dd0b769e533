#include "model/workteam.hpp"

namespace trelk::model {

WorkTeam::~WorkTeam() {
  stop_ = true;
  for (auto& w : workers_) w->go.release();
  for (auto& w : workers_) w->thread.join();
}

void WorkTeam::run(int n, const std::function<void(int)>& part) {
  if (n < 1) n = 1;
  if (n == 1 || running_) {
    for (int t = 0; t < n; ++t) part(t);
    return;
  }
  while (static_cast<int>(workers_.size()) < n - 1) {
    const int t = static_cast<int>(workers_.size()) + 1;
    auto w = std::make_unique<Worker>();
    Worker* me = w.get();
    workers_.push_back(std::move(w));
    me->thread = std::thread([this, t, me] { work(t, *me); });
  }
  part_ = &part;
  errors_.assign(static_cast<std::size_t>(n), nullptr);
  pending_.store(n - 1, std::memory_order_relaxed);
  running_ = true;
  for (int t = 1; t < n; ++t) workers_[static_cast<std::size_t>(t - 1)]->go.release();
  try {
    part(0);
  } catch (...) {
    errors_[0] = std::current_exception();
  }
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
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.release();
  }
}

}  // namespace trelk::model
