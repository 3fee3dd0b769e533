// The team of worker threads that runs the parallel pile loops of a run.
//
// run(n, part) calls part(t) for t = 0 .. n-1 at the same time: part 0 on the calling
// thread, the others on workers of the team. A worker is started the first time a run
// needs it and then lives as long as the team (the run context): between runs it sleeps
// on a semaphore of its own, so an idle worker costs no processor time, whatever the
// machine does meanwhile. run returns when every part has returned. An exception thrown
// by a part does not end the process: it is thrown again by run once every part has
// ended (that of the lowest part number).
//
// One run at a time: a part that calls run again (a loop nested in a pile) gets its parts
// run one after the other on its own thread. The team is not for use by several threads
// outside a run.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace trelk::model {

class WorkTeam {
 public:
  WorkTeam() = default;
  WorkTeam(const WorkTeam&) = delete;
  WorkTeam& operator=(const WorkTeam&) = delete;
  // Wakes every worker to end and waits for it.
  ~WorkTeam();

  void run(int n, const std::function<void(int)>& part);

  // Workers started so far (the calling thread is not counted).
  int workers() const { return static_cast<int>(workers_.size()); }

 private:
  struct Worker {
    std::binary_semaphore go{0};
    std::thread thread;
  };
  void work(int t, Worker& me);

  std::vector<std::unique_ptr<Worker>> workers_;  // worker t - 1 runs part t
  const std::function<void(int)>* part_ = nullptr;
  std::vector<std::exception_ptr> errors_;        // by part
  std::atomic<int> pending_{0};                   // worker parts of the current run not yet ended
  std::binary_semaphore done_{0};                 // released by the worker that ends last
  bool running_ = false;                          // a run is in progress
  bool stop_ = false;
};

}  // namespace trelk::model
