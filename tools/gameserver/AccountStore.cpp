/*
 * Creates and checks player accounts in one SQLite table. open() has to succeed first: it starts
 * libsodium, fixes the hashing cost and creates the table. After that login() and
 * registerAccount() each run one prepared statement on the shared handle and return an Outcome
 * whose userId stays 0 unless the code is Ok. The handle stays open until the destructor.
 */
#include "tools/gameserver/AccountStore.h"

#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "game/net/protocol/CSParam.h"

namespace gameserver {

namespace {
constexpr int32_t code(CSParam::CodeType c) { return static_cast<int32_t>(c); }

// Both limits are inclusive and count bytes, not characters: a name made of three-byte UTF-8
// characters may have 21 of them (63 bytes) but not 22 (66).
bool fieldsUsable(const std::string& account, const std::string& password) {
  return !account.empty() && !password.empty() && account.size() <= AccountStore::kMaxAccountBytes &&
         password.size() <= AccountStore::kMaxPasswordBytes;
}
}  // namespace

AccountStore::~AccountStore() {
  if (db_) sqlite3_close(db_);
}

bool AccountStore::open(const std::string& path, Cost cost, std::string& error) {
  // sodium_init() returns 1 when the library was already started, so only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    error = "libsodium could not start";
    return false;
  }
  cost_ = cost;
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    error = "cannot open " + path + ": " + sqlite3_errmsg(db_);
    return false;
  }
  char* message = nullptr;
  // Ids from AUTOINCREMENT start at 1 and are not reused, which leaves 0 free to mean no user.
  // UNIQUE compares bytes here, so names that differ only in case are separate accounts.
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE IF NOT EXISTS accounts ("
      " user_id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " account TEXT NOT NULL UNIQUE,"
      " password_hash TEXT NOT NULL);";
  if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = "cannot prepare " + path + ": " + (message ? message : "?");
    sqlite3_free(message);
    return false;
  }
  return true;
}

AccountStore::Outcome AccountStore::login(const std::string& account, const std::string& password) {
  Outcome out{code(CSParam::CodeType::LoginFail), 0};
  if (!fieldsUsable(account, password)) return out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT user_id, password_hash FROM accounts WHERE account = ?", -1, &st, nullptr) !=
      SQLITE_OK) {
    spdlog::error("accounts: query failed: {}", sqlite3_errmsg(db_));
    return {code(CSParam::CodeType::ServerError), 0};
  }
  sqlite3_bind_text(st, 1, account.data(), static_cast<int>(account.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) {
    const int32_t id = sqlite3_column_int(st, 0);
    // The text belongs to the statement, so it has to be verified before sqlite3_finalize() below.
    // The hash string carries its own salt and cost, so changing cost_ does not lock out older
    // accounts.
    const char* hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (hash && crypto_pwhash_str_verify(hash, password.data(), password.size()) == 0) out = {code(CSParam::CodeType::Ok), id};
  }
  sqlite3_finalize(st);
  return out;
}

AccountStore::Outcome AccountStore::registerAccount(const std::string& account, const std::string& password) {
  if (!fieldsUsable(account, password)) return {code(CSParam::CodeType::ParamError), 0};
  char hash[crypto_pwhash_STRBYTES];
  const unsigned long long ops = cost_ == Cost::Fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const size_t mem = cost_ == Cost::Fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(hash, password.data(), password.size(), ops, mem) != 0) {
    spdlog::error("accounts: out of memory while hashing a password");
    return {code(CSParam::CodeType::ServerError), 0};
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT INTO accounts (account, password_hash) VALUES (?, ?)", -1, &st, nullptr) !=
      SQLITE_OK) {
    spdlog::error("accounts: insert failed: {}", sqlite3_errmsg(db_));
    return {code(CSParam::CodeType::ServerError), 0};
  }
  sqlite3_bind_text(st, 1, account.data(), static_cast<int>(account.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, hash, -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  // The UNIQUE column decides whether the name is taken, so no lookup is needed before the insert.
  if (rc == SQLITE_CONSTRAINT) return {code(CSParam::CodeType::RegisterFail_Exist), 0};
  if (rc != SQLITE_DONE) {
    spdlog::error("accounts: insert failed: {}", sqlite3_errmsg(db_));
    return {code(CSParam::CodeType::ServerError), 0};
  }
  // user_id is an alias of the table's rowid, so the last inserted rowid is the new user's id.
  return {code(CSParam::CodeType::Ok), static_cast<int32_t>(sqlite3_last_insert_rowid(db_))};
}

}  // namespace gameserver
