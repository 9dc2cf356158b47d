#pragma once
// Runs the account checks (SQLite and the deliberately slow password hashing) away from the event
// loop, on one thread that owns the AccountStore, so that a login never stalls the rooms. Results
// are collected by the loop; a write to wakeFd (an eventfd) tells it there are some. In inline
// mode a job runs within submit() (the fuzz target and single-threaded tools).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/gameserver/AccountStore.h"

namespace gameserver {

class AccountWorker {
public:
  struct Job {
    enum class Kind { Login, Register } kind = Kind::Login;
    uint64_t connection = 0;  // who asked
    std::string account;
    std::string password;     // wiped once the job has run
  };
  struct Result {
    Job::Kind kind = Job::Kind::Login;
    uint64_t connection = 0;
    std::string account;
    AccountStore::Outcome outcome;
  };

  AccountWorker(AccountStore& store, bool threaded, int wakeFd = -1);
  ~AccountWorker();
  AccountWorker(const AccountWorker&) = delete;
  AccountWorker& operator=(const AccountWorker&) = delete;

  void submit(Job job);
  std::vector<Result> take();
  // Jobs waiting or running (a bound on what one loop may queue).
  size_t backlog() const;

private:
  Result run(Job& job);
  void loop();

  AccountStore& store_;
  bool threaded_;
  int wakeFd_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  size_t running_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace gameserver
