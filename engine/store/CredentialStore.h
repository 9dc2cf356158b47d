#pragma once
// Protected storage for login secrets, keyed by account name. Uses the desktop's Secret Service
// when the session offers one; otherwise (or when it fails) a file in the data folder encrypted
// with a random key that lives in a separate owner-only file. Secrets never reach the log.
// Main thread only.
#include <filesystem>
#include <optional>
#include <string>

namespace fh {

class CredentialStore {
public:
  enum class Backend {
    Automatic,  // Secret Service when reachable, the encrypted file otherwise
    File,       // the encrypted file only (tests, headless runs)
  };

  static constexpr const char* kSecretFileName = "credentials.bin";
  static constexpr const char* kKeyFileName = "credentials.key";

  explicit CredentialStore(std::filesystem::path dataDir, Backend backend = Backend::Automatic);
  ~CredentialStore();
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  // Each returns false (and logs, without the secret) when nothing could be stored or removed.
  bool save(const std::string& account, const std::string& secret);
  std::optional<std::string> load(const std::string& account);
  bool remove(const std::string& account);

  // True once the Secret Service answered; false before the first use and with the file back end.
  bool usingSecretService() const { return service_ == Service::Available; }
  std::filesystem::path secretFilePath() const { return dir_ / kSecretFileName; }
  std::filesystem::path keyFilePath() const { return dir_ / kKeyFileName; }

  // The process-wide store on fh::dataDir(); resetShared() lets the next call follow a new folder
  // (tests pass Backend::File so that they never touch the desktop's keyring).
  static CredentialStore& shared();
  static void resetShared(Backend backend = Backend::Automatic);

private:
  enum class Service { Unknown, Available, Unavailable };
  bool serviceReady();
  void serviceFailed(const char* op, const std::string& why);

  bool fileSave(const std::string& account, const std::string& secret);
  std::optional<std::string> fileLoad(const std::string& account);
  bool fileRemove(const std::string& account);

  std::filesystem::path dir_;
  Backend backend_;
  Service service_ = Service::Unknown;
  std::string serviceStoreId_;  // keeps saves of different data folders apart in the keyring
  void* bus_ = nullptr;         // session bus connection held while the service is in use
};

}  // namespace fh
