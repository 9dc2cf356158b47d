/*
 * Runs account jobs through an AccountStore, either on a thread of its own or directly inside
 * submit(). A job goes from submit() through jobs_ to loop() and run(), and its result waits in
 * results_ until take() fetches it. mutex_ guards both containers, running_ and stopping_, but is
 * not held while the store works.
 */
#include "tools/gameserver/AccountWorker.h"

#include <sodium.h>
#include <unistd.h>

namespace gameserver {

AccountWorker::AccountWorker(AccountStore& store, bool threaded, int wakeFd)
    : store_(store), threaded_(threaded), wakeFd_(wakeFd) {
  if (threaded_) thread_ = std::thread([this] { loop(); });
}

// Waiting jobs are dropped without a result; a running one is finished first, so the store and
// wakeFd must outlive this object.
AccountWorker::~AccountWorker() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    for (Job& j : jobs_) sodium_memzero(j.password.data(), j.password.size());
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

AccountWorker::Result AccountWorker::run(Job& job) {
  Result r{job.kind, job.connection, job.account, {}};
  r.outcome = job.kind == Job::Kind::Login ? store_.login(job.account, job.password)
                                           : store_.registerAccount(job.account, job.password);
  sodium_memzero(job.password.data(), job.password.size());
  job.password.clear();
  return r;
}

void AccountWorker::submit(Job job) {
  if (!threaded_) {
    Result r = run(job);
    std::lock_guard<std::mutex> guard(mutex_);
    results_.push_back(std::move(r));
    return;
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

std::vector<AccountWorker::Result> AccountWorker::take() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<Result> out;
  out.swap(results_);
  return out;
}

size_t AccountWorker::backlog() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // A running job has already left jobs_, so it is added: two waiting and one running give 3.
  return jobs_.size() + running_;
}

void AccountWorker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    // Hashing is slow; holding the lock would stall submit(), take() and backlog().
    lock.unlock();
    Result r = run(job);
    lock.lock();
    --running_;
    results_.push_back(std::move(r));
    // The result is stored before the write, so whoever wakes up finds it. An eventfd takes
    // exactly eight bytes.
    if (wakeFd_ >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
  }
}

}  // namespace gameserver
