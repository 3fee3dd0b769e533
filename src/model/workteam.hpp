// The team of worker threads that runs the parallel loops of a run (the pile loops, the
// pile-head stiffness dump, the two tasks of the result reports).
//
// run(n, part) calls part(t) for t = 0 .. n-1: part 0 on the calling thread, parts 1 ..
// m-1 at the same time on workers of the team, where m = reserve(n); the parts from m on,
// if any, on the calling thread after part 0. A worker is started the first time a run
// needs it and then lives as long as the team (the run context): between runs it sleeps
// on a semaphore of its own, so an idle worker costs no processor time, whatever the
// machine does meanwhile. A worker that cannot be started (no thread, no memory) is not
// an error: the team runs on the workers it has. run returns when every part has
// returned. An exception thrown by a part does not end the process: it is thrown again
// by run once every part has ended (that of the lowest part number).
//
// One run at a time: a part that calls run again (a loop nested in a pile) gets its parts
// run one after the other on its own thread. The team is not for use by several threads
// outside a run.
//
// The team also keeps one work space of each type per part (scratch<S>(t)), made the
// first time it is asked for and kept for the team's life, so that a loop does not
// allocate and clear its work spaces at every call.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace trelk::model {

class WorkTeam {
 public:
  WorkTeam() = default;
  WorkTeam(const WorkTeam&) = delete;
  WorkTeam& operator=(const WorkTeam&) = delete;
  // Wakes every worker to end and waits for it.
  ~WorkTeam();

  // Starts workers until n parts can run at once or a worker cannot be started; returns
  // how many parts can run at once (1 .. n; 1 for n < 1).
  int reserve(int n);

  void run(int n, const std::function<void(int)>& part);

  // The thread that runs part t of run(n, ...) for t = 0 .. n-1 (outside a run).
  std::vector<std::thread::id> threads(int n) const;

  // Workers started so far (the calling thread is not counted).
  int workers() const { return static_cast<int>(workers_.size()); }

  // Called with the worker's number (1, 2, ...) before each worker is started; an
  // exception it throws counts as a worker that could not be started. For tests.
  void set_start_hook(std::function<void(int)> hook) { start_hook_ = std::move(hook); }

  // The work space of type S of part t (value-initialised when first made). Ask for it
  // outside a run, on the thread that calls run.
  template <typename S>
  S& scratch(int t) {
    std::vector<std::shared_ptr<void>>* shelf = nullptr;
    for (auto& [type, v] : shelves_) {
      if (type == std::type_index(typeid(S))) shelf = &v;
    }
    if (shelf == nullptr) shelf = &shelves_.emplace_back(std::type_index(typeid(S)), std::vector<std::shared_ptr<void>>{}).second;
    const auto i = static_cast<std::size_t>(t < 0 ? 0 : t);
    if (shelf->size() <= i) shelf->resize(i + 1);
    if (!(*shelf)[i]) (*shelf)[i] = std::make_shared<S>();
    return *static_cast<S*>((*shelf)[i].get());
  }

 private:
  struct Worker {
    std::binary_semaphore go{0};
    std::thread thread;
  };
  void work(int t, Worker& me);

  std::vector<std::unique_ptr<Worker>> workers_;  // worker t - 1 runs part t
  std::function<void(int)> start_hook_;
  bool start_failed_ = false;                     // a start failed: no further attempt
  const std::function<void(int)>* part_ = nullptr;
  std::vector<std::exception_ptr> errors_;        // by part
  std::atomic<int> pending_{0};                   // worker parts of the current run not yet ended
  std::binary_semaphore done_{0};                 // released by the worker that ends last
  bool running_ = false;                          // a run is in progress
  bool stop_ = false;
  std::vector<std::pair<std::type_index, std::vector<std::shared_ptr<void>>>> shelves_;
};

}  // namespace trelk::model
