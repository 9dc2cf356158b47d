#pragma once
// The server's accounts: one SQLite table, passwords kept only as libsodium crypto_pwhash_str
// hashes. A password is never stored, logged or kept longer than the call that checks it.
// Not thread-safe: AccountWorker calls it from one thread.
#include <cstdint>
#include <string>

struct sqlite3;

namespace gameserver {

class AccountStore {
public:
  // Interactive: libsodium's interactive limits. Fast: its minimum limits, for tests and load
  // runs only (weak hashes; the server says so in its log).
  enum class Cost { Interactive, Fast };

  struct Outcome {
    int32_t code = 0;    // a CSParam::CodeType
    int32_t userId = 0;  // the account's stable id when code is Ok
  };

  static constexpr size_t kMaxAccountBytes = 64;
  static constexpr size_t kMaxPasswordBytes = 128;

  AccountStore() = default;
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Opens (or creates) the database file; ":memory:" keeps it in memory.
  bool open(const std::string& path, Cost cost, std::string& error);

  // Ok with the user id, or LoginFail (unknown account, wrong password, empty or oversized field).
  Outcome login(const std::string& account, const std::string& password);
  // Ok with the new user id, RegisterFail_Exist for a taken account, ParamError for an empty or
  // oversized field, ServerError when the database fails.
  Outcome registerAccount(const std::string& account, const std::string& password);

private:
  sqlite3* db_ = nullptr;
  Cost cost_ = Cost::Interactive;
};

}  // namespace gameserver
