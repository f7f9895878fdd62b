// The best scores and how the device is shown, in a registry key, as Windows programs keep them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "facade.h"

namespace chompo {

// One registry key as the store uses it: the real one on Windows (registry_windows.cpp), one in memory for
// the tests. Names are matched without regard to case, as the registry does.
class RegistryKey {
 public:
  // The registry's own numbers for the kinds of value.
  static constexpr std::uint32_t kString = 1;        // REG_SZ
  static constexpr std::uint32_t kExpandString = 2;  // REG_EXPAND_SZ
  static constexpr std::uint32_t kBinary = 3;        // REG_BINARY
  static constexpr std::uint32_t kDword = 4;         // REG_DWORD

  struct Value {
    std::uint32_t type = kString;
    std::vector<std::uint8_t> data;  // as stored: a string is UTF-16, little-endian, ending in a zero
    bool operator==(const Value&) const = default;
  };
  enum class Found { kYes, kAbsent, kFailed };

  virtual ~RegistryKey() = default;
  // The key's full name, as said on stderr.
  virtual std::string Where() const = 0;
  // The value under name; kFailed, with the reason, when the key cannot be read at all.
  virtual Found Read(const std::string& name, Value* value, std::string* reason) = 0;
  // Creates or replaces the value under name; a stored value keeps its spelling. False, with the reason, when
  // the key refuses it.
  virtual bool Write(const std::string& name, const Value& value, std::string* reason) = 0;
  // The lock two running programs write their best scores under, waited on for at most wait_ms. False when
  // someone else holds it all that time.
  virtual bool Lock(int wait_ms) = 0;
  virtual void Unlock() = 0;
};

#if defined(_WIN32)
// Where the original program kept its best scores, under HKEY_CURRENT_USER.
inline constexpr char kUserRegistryKey[] = "Software\\Tarvex\\Chompo";
// The key under HKEY_CURRENT_USER at subkey, made if it is missing when create is true; nullptr when it is
// missing and create is false. A key that cannot be opened or made is tried again at each read and write.
std::unique_ptr<RegistryKey> OpenUserRegistryKey(const std::string& subkey, bool create);
// Removes the key and all below it, for the tests; false when it could not be removed.
bool DeleteUserRegistryKey(const std::string& subkey);
#endif

// The decimal text as a REG_SZ value.
RegistryKey::Value StringValue(const std::string& text);
// The integer a value spells: a REG_SZ of decimal text, blanks around it allowed as in the settings file;
// false for any other type or text.
bool IntegerOf(const RegistryKey::Value& value, int* out);

// The same promises as the settings file, in the form that fits the registry: every value is decimal text in
// a REG_SZ; a value under one of the store's names that is of another type or no integer reads as absent, and
// before it is first overwritten it is copied to a value of its own ("HiScoreA.damaged"), said once on
// stderr; a best score is written under the lock, merged with what another running copy wrote meanwhile; and
// a refused write keeps its value in memory, is tried again with the next write and as the program ends, and
// is said on stderr whenever writing starts to fail.
class RegistryStore final : public SettingsStore {
 public:
  // The longest wait for another copy's write of a best score; beyond it the write waits for the next one.
  static constexpr int kLockWaitMs = 500;
  // Copies kept aside of one value: "HiScoreA.damaged", then ".damaged.2" and on.
  static constexpr int kMaxCopiesAside = 9;

  // The player's own key, HKEY_CURRENT_USER\Software\Tarvex\Chompo, made if it is missing (Windows only).
  RegistryStore();
  explicit RegistryStore(std::unique_ptr<RegistryKey> key);
  // Tries once more to write what could not be written.
  ~RegistryStore() override;
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Values under these names only ever grow in the key: a write keeps the larger of the stored value and its
  // own.
  void KeepLargest(std::initializer_list<const char*> names);

  int ReadInteger(const char* name, int fallback) override;
  void WriteInteger(const char* name, int value) override;

  // Whether the last write reached the key.
  bool LastWriteStored() const { return last_write_stored_; }

 private:
  // Writes every pending value; the reason for the first that was refused.
  bool WritePending(int lock_wait_ms, std::string* reason);
  // Keeps a stored value that is not ours to read aside, once; false when it could not be kept.
  bool KeepAside(const std::string& name, const RegistryKey::Value& value, std::string* reason);
  void Report(bool stored, const std::string& reason);
  // Said once: a key that cannot be read starts the best scores and settings from nothing.
  void ReadFailed(const std::string& reason);

  std::unique_ptr<RegistryKey> key_;
  std::map<std::string, std::pair<std::string, int>> pending_;  // lower-case name: spelling and value
  std::set<std::string> largest_names_;                         // lower case
  std::map<std::string, RegistryKey::Value> kept_aside_;        // lower case: what was copied aside
  bool last_write_stored_ = true;
  std::string said_;  // the failure last said on stderr, until a write succeeds
  bool read_failure_said_ = false;
};

}  // namespace chompo
