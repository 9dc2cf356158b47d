/*
 * Keeps login secrets in the desktop keyring over D-Bus, or in an encrypted file beside its key.
 * Each public call asks serviceReady first, which probes the session bus once and remembers the
 * answer; a keyring error switches the object to the file for the rest of its life. The file side
 * always works in the same order: read the key, decrypt the whole entry map, change it, seal it
 * again under a new nonce and swap the file in by rename. Helpers report trouble through a text
 * argument and leave the logging mostly to the methods, which add the path and the consequence.
 * Keys and decrypted buffers are zeroed after use, so a new early return must keep that up.
 */
#include "engine/store/CredentialStore.h"

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/store/moveAside.h"
#include "engine/store/ownerOnly.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fh {

namespace {

namespace fs = std::filesystem;

// ---- Secret Service -------------------------------------------------------------------------

constexpr auto kServiceTimeout = std::chrono::seconds(3);
// Applies to each bus question. At most two are asked, so the probe adds about a second at worst
// to the time spent connecting.
constexpr int kProbeTimeoutMs = 500;

// save, load and remove must pass exactly these two attributes, as they are what an item is found
// by. The null entry ends the attribute list. The schema is static so that the pointer stays valid
// for any call.
const SecretSchema* secretSchema() {
  static const SecretSchema schema = {
      "org.fourheroes.Login",
      SECRET_SCHEMA_NONE,
      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"store", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
  };
  return &schema;
}

// Runs a blocking libsecret call with a cancellable that a watchdog fires after the timeout, so a
// keyring prompt or a stuck service cannot freeze the game.
template <class F>
auto withTimeout(F&& call) {
  GCancellable* cancellable = g_cancellable_new();
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // The predicate is tested before waiting, so a call that finishes before this thread gets going
  // is not missed and the thread ends at once.
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, kServiceTimeout, [&] { return done; })) g_cancellable_cancel(cancellable);
  });
  auto result = call(cancellable);
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  // Joining before the unref keeps the cancellable alive for as long as the watchdog may still
  // touch it. The locals captured by reference need the same.
  watchdog.join();
  g_object_unref(cancellable);
  return result;
}

// Frees the error and resets the caller's pointer, because GLib expects an empty error when the
// pointer is passed to the next call. Works with a null error too.
std::string takeError(GError*& error) {
  std::string msg = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  error = nullptr;
  return msg;
}

// Whether the session bus has (or can start) a Secret Service, asked with short timeouts.
GDBusConnection* connectIfServiceOffered(std::string& why) {
  // Without an address GLib could try to start a bus of its own; a session without a desktop goes
  // straight to the file.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    why = "no desktop session bus";
    return nullptr;
  }
  GError* error = nullptr;
  GDBusConnection* bus =
      withTimeout([&](GCancellable* c) { return g_bus_get_sync(G_BUS_TYPE_SESSION, c, &error); });
  if (!bus) {
    why = "session bus unreachable: " + takeError(error);
    return nullptr;
  }
  // A session bus that goes away must not take the game with it.
  g_dbus_connection_set_exit_on_close(bus, FALSE);

  // Takes over args, as GLib consumes the floating reference of a new variant. A null reply means
  // that error is set and must be taken before the next question.
  auto ask = [&](const char* method, GVariant* args) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr,
                                       &error);
  };
  bool offered = false;
  GVariant* reply = ask("NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"));
  if (!reply) {
    why = "session bus did not answer: " + takeError(error);
  } else {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    offered = owned;
    // Not running yet: the bus may still start it on demand.
    if (!offered && (reply = ask("ListActivatableNames", nullptr))) {
      GVariant* names = g_variant_get_child_value(reply, 0);  // (as)
      for (gsize i = 0, n = g_variant_n_children(names); i < n; ++i) {
        GVariant* name = g_variant_get_child_value(names, i);
        if (std::strcmp(g_variant_get_string(name, nullptr), "org.freedesktop.secrets") == 0) offered = true;
        g_variant_unref(name);
      }
      g_variant_unref(names);
      g_variant_unref(reply);
    } else if (!offered) {
      takeError(error);
    }
    if (!offered) why = "no Secret Service on the session bus";
  }
  if (!offered) {
    // Only a connection worth keeping is returned with its reference; the caller then owns it.
    g_object_unref(bus);
    return nullptr;
  }
  return bus;
}

// ---- Encrypted file -------------------------------------------------------------------------

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;
using Entries = std::map<std::string, std::string>;

// Stands in clear at the start of the secrets file. It lets readEntries tell a file of another
// kind from one that was sealed with a different key.
constexpr char kMagic[4] = {'F', 'H', 'C', '1'};

// Has to pass before any other libsodium use. The static runs sodium_init once; a result of 1
// means it was already started and counts as success. A failure is remembered and logged on each
// call.
bool sodiumReady() {
  static const bool ok = sodium_init() >= 0;
  if (!ok) log().error("CredentialStore: libsodium failed to start; no credentials can be kept");
  return ok;
}

// Zeroes a buffer of secrets when it goes out of scope.
struct Wipe {
  std::vector<unsigned char>& buf;
  ~Wipe() {
    if (!buf.empty()) sodium_memzero(buf.data(), buf.size());
  }
};

bool readAll(int fd, std::vector<unsigned char>& out) {
  unsigned char chunk[4096];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal may interrupt the read before any data came; that is a retry, not a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.insert(out.end(), chunk, chunk + n);
  }
}

// write may take fewer bytes than offered, so the loop moves on by what was taken until nothing is
// left.
bool writeAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates path owner-only from the first byte on (O_EXCL: never reuses a file someone else made).
int createPrivate(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::fchmod(fd, 0600);  // 0600 & ~umask may be narrower; make it exactly 0600
  return fd;
}

// Writes a sibling file and renames it over the target, so that a reader finds either the old
// content or the new, never half of it. The sibling is in the same folder because rename cannot
// cross file systems.
bool writePrivateFile(const fs::path& path, const unsigned char* data, size_t size, std::string& why) {
  fs::path tmp = path.string() + ".tmp";
  ::unlink(tmp.c_str());
  // A leftover sibling from an interrupted run was unlinked just above; otherwise the exclusive
  // create would fail on it.
  int fd = createPrivate(tmp);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // The data is flushed before the rename, so the new name is not given to content that has yet to
  // reach the disk.
  bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
  if (!ok) why = std::strerror(errno);
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Missing is kept apart from Bad because it is normal on first use: fileSave then simply makes a
// key, while a Bad one has to be moved aside first.
enum class KeyState { Ok, Missing, Bad };

// Reads the key; a key file that others may read is narrowed to owner-only first.
KeyState readKey(const fs::path& path, Key& key, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A symbolic link in place of the key fails to open because of O_NOFOLLOW and is reported as
  // Bad, not followed.
  if (fd < 0) {
    if (errno == ENOENT) return KeyState::Missing;
    why = std::strerror(errno);
    return KeyState::Bad;
  }
  struct stat st {};
  // The mask 077 covers all group and other bits: mode 0640 leaves 040 and is narrowed, mode 0600
  // leaves 0.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
    ::fchmod(fd, 0600);
    log().warn("CredentialStore: {} was readable by others; made it owner-only", path.string());
  }
  std::vector<unsigned char> bytes;
  Wipe wipe{bytes};
  bool ok = readAll(fd, bytes);
  ::close(fd);
  if (!ok) {
    why = std::strerror(errno);
    return KeyState::Bad;
  }
  // Any other length is refused, as a shorter key would leave part of the array unset. The
  // caller's key is written only after this check, so a Bad result leaves it untouched.
  if (bytes.size() != key.size()) {
    why = "holds " + std::to_string(bytes.size()) + " bytes instead of " + std::to_string(key.size());
    return KeyState::Bad;
  }
  std::memcpy(key.data(), bytes.data(), key.size());
  return KeyState::Ok;
}

bool createKey(const fs::path& path, Key& key, std::string& why) {
  randombytes_buf(key.data(), key.size());
  int fd = createPrivate(path);
  if (fd < 0) {
    // Another process made the key since the caller looked. Its key is adopted in place of the
    // random one above, so that both can read the same secrets file.
    if (errno == EEXIST) return readKey(path, key, why) == KeyState::Ok;
    why = std::strerror(errno);
    return false;
  }
  bool ok = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
  if (!ok) why = std::strerror(errno);
  ::close(fd);
  // A partly written key would be read as Bad from then on, so it is taken away and the next save
  // can try again.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Lowest byte first, whatever the machine's own order: 258 is stored as 02 01 00 00.
void putU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Plain layout: per entry, the account and the secret, each as a 32-bit length and the bytes.
std::vector<unsigned char> encodeEntries(const Entries& entries) {
  std::vector<unsigned char> out;
  for (auto& [account, secret] : entries) {
    putU32(out, static_cast<uint32_t>(account.size()));
    out.insert(out.end(), account.begin(), account.end());
    putU32(out, static_cast<uint32_t>(secret.size()));
    out.insert(out.end(), secret.begin(), secret.end());
  }
  return out;
}

// Returns false when a length or its bytes run past the end; entries read before that point stay
// in the map. Empty input is a valid empty list, and of two entries for one account the later
// wins.
bool decodeEntries(const std::vector<unsigned char>& in, Entries& entries) {
  size_t pos = 0;
  auto take = [&](std::string& s) {
    if (in.size() - pos < 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(in[pos + i]) << (8 * i);
    pos += 4;
    // pos never exceeds the size, so the subtraction cannot wrap, whereas pos + n might on a
    // 32-bit size_t. With 6 bytes left and n = 9 the entry is refused.
    if (in.size() - pos < n) return false;
    s.assign(reinterpret_cast<const char*>(in.data() + pos), n);
    pos += n;
    return true;
  };
  while (pos < in.size()) {
    std::string account, secret;
    if (!take(account) || !take(secret)) return false;
    entries[account] = std::move(secret);
  }
  return true;
}

enum class FileState { Ok, Missing, Bad };

FileState readEntries(const fs::path& path, const Key& key, Entries& entries, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileState::Missing;
    why = std::strerror(errno);
    return FileState::Bad;
  }
  std::vector<unsigned char> sealed;
  bool ok = readAll(fd, sealed);
  ::close(fd);
  if (!ok) {
    why = std::strerror(errno);
    return FileState::Bad;
  }
  constexpr size_t head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
  // This length check also protects the subtraction below. The head is 4 + 24 bytes and the MAC
  // 16, so 44 bytes is the smallest file accepted; one of 50 bytes holds 6 bytes of plain data.
  if (sealed.size() < head + crypto_secretbox_MACBYTES || std::memcmp(sealed.data(), kMagic, sizeof kMagic) != 0) {
    why = "is not a credential file";
    return FileState::Bad;
  }
  std::vector<unsigned char> plain(sealed.size() - head - crypto_secretbox_MACBYTES);
  Wipe wipe{plain};
  // The MAC is checked before anything is decrypted, so a wrong key and changed bytes fail alike,
  // and the message can only say that the key does not fit.
  if (crypto_secretbox_open_easy(plain.data(), sealed.data() + head, sealed.size() - head,
                                 sealed.data() + sizeof kMagic, key.data()) != 0) {
    why = "does not decrypt with the key in " + std::string(CredentialStore::kKeyFileName);
    return FileState::Bad;
  }
  if (!decodeEntries(plain, entries)) {
    why = "has a damaged entry list";
    return FileState::Bad;
  }
  return FileState::Ok;
}

bool writeEntries(const fs::path& path, const Key& key, const Entries& entries, std::string& why) {
  std::vector<unsigned char> plain = encodeEntries(entries);
  Wipe wipePlain{plain};
  std::vector<unsigned char> sealed(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    plain.size());
  std::memcpy(sealed.data(), kMagic, sizeof kMagic);
  unsigned char* nonce = sealed.data() + sizeof kMagic;
  // The key stays the same over many writes, and secretbox must never see one nonce twice under
  // one key. At 24 bytes a random nonce is long enough for that; it is not secret and travels in
  // the file.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), nonce, key.data());
  return writePrivateFile(path, sealed.data(), sealed.size(), why);
}

}  // namespace

// ---- CredentialStore ------------------------------------------------------------------------

CredentialStore::CredentialStore(std::filesystem::path dataDir, Backend backend)
    : dir_(std::move(dataDir)), backend_(backend) {
  // Settling the state here means serviceReady never probes, so this back end stays off the
  // session bus.
  if (backend_ == Backend::File) service_ = Service::Unavailable;
  std::error_code ec;
  // Two spellings of one folder, say with a dot segment or through a link, should find the same
  // keyring items. If the path cannot be resolved, it is used as given.
  fs::path canonical = fs::weakly_canonical(dir_, ec);
  serviceStoreId_ = (ec ? dir_ : canonical).string();
}

CredentialStore::~CredentialStore() {
  if (bus_) g_object_unref(static_cast<GDBusConnection*>(bus_));
}

// The probe runs on the first call that needs it. Later calls reuse the result, so a service that
// appears afterwards is not noticed by this object.
bool CredentialStore::serviceReady() {
  if (service_ == Service::Unknown) {
    std::string why;
    bus_ = connectIfServiceOffered(why);
    service_ = bus_ ? Service::Available : Service::Unavailable;
    if (!bus_) log().info("CredentialStore: {}; keeping login secrets in the encrypted file {}", why,
                          secretFilePath().string());
  }
  return service_ == Service::Available;
}

// Leaves bus_ alone; the destructor drops the connection.
void CredentialStore::serviceFailed(const char* op, const std::string& why) {
  // One failure is enough: asking again would stall every later call by the timeout.
  service_ = Service::Unavailable;
  log().warn("CredentialStore: Secret Service {} failed ({}); using the encrypted file {} from now on", op, why,
             secretFilePath().string());
}

bool CredentialStore::save(const std::string& account, const std::string& secret) {
  if (serviceReady()) {
    GError* error = nullptr;
    std::string label = "Four Heroes login (" + account + ")";
    gboolean ok = withTimeout([&](GCancellable* c) {
      return secret_password_store_sync(secretSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), c,
                                        &error, "account", account.c_str(), "store", serviceStoreId_.c_str(),
                                        nullptr);
    });
    if (ok) {
      fileRemove(account);  // no stale copy left behind in the file
      return true;
    }
    serviceFailed("store", takeError(error));
  }
  return fileSave(account, secret);
}

std::optional<std::string> CredentialStore::load(const std::string& account) {
  if (serviceReady()) {
    GError* error = nullptr;
    gchar* found = withTimeout([&](GCancellable* c) {
      return secret_password_lookup_sync(secretSchema(), c, &error, "account", account.c_str(), "store",
                                         serviceStoreId_.c_str(), nullptr);
    });
    if (found) {
      std::string secret(found);
      secret_password_free(found);
      return secret;
    }
    // Nothing found and no error means that the keyring holds no such item. The service then stays
    // in use, and only the file is asked as well.
    if (error) serviceFailed("lookup", takeError(error));
  }
  // Also where a secret saved while the service was away is found.
  return fileLoad(account);
}

bool CredentialStore::remove(const std::string& account) {
  bool removed = false;
  if (serviceReady()) {
    GError* error = nullptr;
    gboolean ok = withTimeout([&](GCancellable* c) {
      return secret_password_clear_sync(secretSchema(), c, &error, "account", account.c_str(), "store",
                                        serviceStoreId_.c_str(), nullptr);
    });
    // The call also returns false when no item matched, so the error, not the result, tells
    // whether the service failed.
    if (error) serviceFailed("removal", takeError(error));
    removed = ok;
  }
  // fileRemove stands first so that it runs even if the keyring item is already gone; the other
  // way round, the short circuit would leave the copy in the file.
  return fileRemove(account) || removed;
}

bool CredentialStore::fileSave(const std::string& account, const std::string& secret) {
  if (!sodiumReady()) return false;
  std::error_code ec;
  std::string folderError;
  if (!createOwnerOnlyFolder(dir_, folderError)) {
    log().error("CredentialStore: cannot create {}: {}; the login secret was not kept", dir_.string(), folderError);
    return false;
  }
  Key key{};
  std::string why;
  // A Bad result has not filled the key, so the return inside the next block has nothing to wipe.
  KeyState ks = readKey(keyFilePath(), key, why);
  if (ks == KeyState::Bad) {
    // An unusable key makes the old file unreadable too: keep both aside and start over.
    log().error("CredentialStore: {} {}", keyFilePath().string(), why);
    std::string err;
    fs::path keyAside = moveFileAside(keyFilePath(), {}, err);
    if (keyAside.empty()) {
      log().error("CredentialStore: cannot move {} aside ({}); the login secret was not kept",
                  keyFilePath().string(), err);
      return false;
    }
    fs::path fileAside;
    // If this move fails, saving goes on: the old file will not open with the new key, and the
    // check after readEntries tries to move it again.
    if (fs::exists(secretFilePath(), ec)) fileAside = moveFileAside(secretFilePath(), {}, err);
    log().error("CredentialStore: moved the key to {}{}; starting a new key", keyAside.string(),
                fileAside.empty() ? "" : " and the secrets to " + fileAside.string());
    ks = KeyState::Missing;
  }
  // A secrets file may still exist although its key is gone. It then fails to decrypt below and is
  // set aside, not overwritten.
  if (ks == KeyState::Missing && !createKey(keyFilePath(), key, why)) {
    log().error("CredentialStore: cannot create {}: {}; the login secret was not kept", keyFilePath().string(), why);
    sodium_memzero(key.data(), key.size());
    return false;
  }

  Entries entries;
  FileState fsState = readEntries(secretFilePath(), key, entries, why);
  if (fsState == FileState::Bad) {
    std::string err;
    fs::path aside = moveFileAside(secretFilePath(), {}, err);
    if (aside.empty()) {
      log().error("CredentialStore: {} {} and cannot be moved aside ({}); the login secret was not kept",
                  secretFilePath().string(), why, err);
      sodium_memzero(key.data(), key.size());
      return false;
    }
    log().error("CredentialStore: {} {}; moved it to {} and starting a new one", secretFilePath().string(), why,
                aside.string());
    // A damaged list may have filled in some entries before decoding stopped; the new file starts
    // without them.
    entries.clear();
  }
  // Replaces an earlier secret of this account. The others were read above and are written back
  // with it, as the file is always sealed as a whole.
  entries[account] = secret;
  bool ok = writeEntries(secretFilePath(), key, entries, why);
  sodium_memzero(key.data(), key.size());
  if (!ok) log().error("CredentialStore: cannot write {}: {}", secretFilePath().string(), why);
  return ok;
}

std::optional<std::string> CredentialStore::fileLoad(const std::string& account) {
  if (!sodiumReady()) return std::nullopt;
  Key key{};
  std::string why;
  KeyState ks = readKey(keyFilePath(), key, why);
  if (ks != KeyState::Ok) {
    std::error_code ec;
    // With neither key nor secrets file nothing was ever saved here, so that case returns empty
    // without a log line.
    if (ks == KeyState::Bad)
      log().error("CredentialStore: {} {}; no login secret can be read", keyFilePath().string(), why);
    else if (fs::exists(secretFilePath(), ec))
      log().error("CredentialStore: {} is missing; {} cannot be read", keyFilePath().string(),
                  secretFilePath().string());
    return std::nullopt;
  }
  Entries entries;
  FileState state = readEntries(secretFilePath(), key, entries, why);
  sodium_memzero(key.data(), key.size());
  if (state == FileState::Bad) log().error("CredentialStore: {} {}", secretFilePath().string(), why);
  auto it = entries.find(account);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

bool CredentialStore::fileRemove(const std::string& account) {
  if (!sodiumReady()) return false;
  Key key{};
  std::string why;
  // Unlike fileSave, this never makes a key: without a usable one there is no entry it could take
  // out.
  if (readKey(keyFilePath(), key, why) != KeyState::Ok) return false;
  Entries entries;
  bool ok = false;
  // The file is rewritten only if the account was in it. Removing the last account leaves a sealed
  // empty list of 44 bytes, which readEntries accepts.
  if (readEntries(secretFilePath(), key, entries, why) == FileState::Ok && entries.erase(account) > 0) {
    ok = writeEntries(secretFilePath(), key, entries, why);
    if (!ok) log().error("CredentialStore: cannot write {}: {}", secretFilePath().string(), why);
  }
  sodium_memzero(key.data(), key.size());
  return ok;
}

namespace {
std::unique_ptr<CredentialStore>& sharedCredentials() {
  static std::unique_ptr<CredentialStore> store;
  return store;
}
}  // namespace

namespace {
CredentialStore::Backend& sharedBackend() {
  static CredentialStore::Backend b = CredentialStore::Backend::Automatic;
  return b;
}
}  // namespace

CredentialStore& CredentialStore::shared() {
  auto& slot = sharedCredentials();
  // Folder and back end are read when the store is built, so changing either has no effect on a
  // store that already exists.
  if (!slot) slot = std::make_unique<CredentialStore>(dataDir(), sharedBackend());
  return *slot;
}

// Destroys the current store, so references obtained from shared() must not be used after this.
// The new one is built by the next shared() call.
void CredentialStore::resetShared(Backend backend) {
  sharedCredentials().reset();
  sharedBackend() = backend;
}

}  // namespace fh
