#include "io/pilesink.hpp"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <utility>

namespace trelk::io {

namespace {

// The lines of a kept record (joined by '\n') written one by one.
void write_lines(Units& u, int ch, std::string_view text) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t e = text.find('\n', pos);
    u.write_line(ch, text.substr(pos, e == std::string_view::npos ? std::string_view::npos : e - pos));
    if (e == std::string_view::npos) break;
    pos = e + 1;
  }
}

}  // namespace

void PileSink::begin_loop(int npiles, std::span<const std::thread::id> threads) {
  npiles_ = npiles < 0 ? 0 : npiles;
  if (piles_.size() < static_cast<std::size_t>(npiles_)) piles_.resize(static_cast<std::size_t>(npiles_));
  for (int p = 0; p < npiles_; ++p) {
    piles_[static_cast<std::size_t>(p)].records.clear();
    piles_[static_cast<std::size_t>(p)].status = 0;
    piles_[static_cast<std::size_t>(p)].solvstat = 0;
  }
  // One slot for every thread that will run the piles; the table is only read while the
  // loop runs.
  if (threads.empty()) {
    threads_.assign(1, std::this_thread::get_id());
  } else {
    threads_.assign(threads.begin(), threads.end());
  }
  thread_pile_.assign(threads_.size(), 0);
  in_loop_ = true;
}

void PileSink::begin_loop(int npiles) { begin_loop(npiles, std::span<const std::thread::id>{}); }

int PileSink::thread_slot() const {
  // A thread that runs several parts of a loop one after the other (the calling thread
  // when the team is short of workers) has several slots: the first one serves them all.
  const std::thread::id me = std::this_thread::get_id();
  for (std::size_t t = 0; t < threads_.size(); ++t) {
    if (threads_[t] == me) return static_cast<int>(t);
  }
  return -1;
}

void PileSink::set_pile(int pile) {
  const int t = thread_slot();
  // A thread the loop was not told of would write around the sink in thread order: a
  // fault of the loop that started it.
  assert(t >= 0 && "PileSink: a thread that begin_loop was not told of");
  if (t >= 0) thread_pile_[static_cast<std::size_t>(t)] = pile;
}

PileSink::Pile* PileSink::pile_of_thread() {
  if (!in_loop_) return nullptr;
  const int t = thread_slot();
  if (t < 0) return nullptr;
  const int p = thread_pile_[static_cast<std::size_t>(t)];
  if (p < 1 || p > npiles_) return nullptr;
  return &piles_[static_cast<std::size_t>(p - 1)];
}

std::vector<PileSink::Record>* PileSink::buffer_of_thread() {
  Pile* p = pile_of_thread();
  return p ? &p->records : nullptr;
}

unsigned long PileSink::records_raised() {
  if (const Pile* p = pile_of_thread()) return p->records.size();
  return direct_.load(std::memory_order_relaxed);
}

std::unique_lock<std::mutex> PileSink::guard(Units& u, int ch) {
  if (buffer_of_thread() != nullptr) return std::unique_lock<std::mutex>();
  return std::unique_lock<std::mutex>(u.lock(ch));
}

void PileSink::pile_status(int pile, int status) {
  if (pile < 1 || pile > npiles_ || status == 0) return;
  int& s = piles_[static_cast<std::size_t>(pile - 1)].status;
  if (s == 0) s = status;
}

int PileSink::status_of(int pile) const {
  if (pile < 1 || pile > npiles_) return 0;
  return piles_[static_cast<std::size_t>(pile - 1)].status;
}

void PileSink::pile_solver_status(int pile, int value) {
  if (pile < 1 || pile > npiles_) return;
  combine_solver_status(piles_[static_cast<std::size_t>(pile - 1)].solvstat, value);
}

int PileSink::solver_status_of(int pile) const {
  if (pile < 1 || pile > npiles_) return 0;
  return piles_[static_cast<std::size_t>(pile - 1)].solvstat;
}

void PileSink::write_text(Units& u, int ch, std::string text) {
  std::vector<Record>* buf = buffer_of_thread();
  if (buf != nullptr) {
    buf->push_back(Record{ch, std::move(text)});
    return;
  }
  direct_.fetch_add(1, std::memory_order_relaxed);
  write_lines(u, ch, text);
}

void PileSink::flush_pile(Units& u, int pile) {
  if (pile < 1 || pile > npiles_) return;
  Pile& pl = piles_[static_cast<std::size_t>(pile - 1)];
  for (const Record& r : pl.records) write_lines(u, r.ch, r.text);
  pl.records.clear();
}

int PileSink::end_loop(Units& u) {
  int first = 0;
  for (int p = 1; p <= npiles_; ++p) {
    flush_pile(u, p);
    if (first == 0) first = piles_[static_cast<std::size_t>(p - 1)].status;
  }
  in_loop_ = false;
  std::fill(thread_pile_.begin(), thread_pile_.end(), 0);
  return first;
}

void PileSink::drop_loop() {
  for (int p = 1; p <= npiles_; ++p) piles_[static_cast<std::size_t>(p - 1)].records.clear();
  in_loop_ = false;
  std::fill(thread_pile_.begin(), thread_pile_.end(), 0);
}

void combine_solver_status(int& word, int value) {
  std::atomic_ref<int> w(word);
  int cur = w.load();
  for (;;) {
    // A failed pile (1, 5) also replaces the milder 4; anything else replaces only 0.
    const bool replace = (value == 1 || value == 5) ? (cur == 0 || cur == 4) : cur == 0;
    if (!replace || cur == value) return;
    if (w.compare_exchange_weak(cur, value)) return;
  }
}

}  // namespace trelk::io
