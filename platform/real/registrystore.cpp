// The best scores and how the device is shown, in a registry key: the rules, over any key.
#include "registrystore.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "storedinteger.h"

namespace chompo {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// How a value that is no number of ours is described to the player.
std::string Describe(const RegistryKey::Value& value) {
  switch (value.type) {
    case RegistryKey::kString:
      return "text that is not a number";
    case RegistryKey::kExpandString:
      return "a REG_EXPAND_SZ";
    case RegistryKey::kBinary:
      return "a REG_BINARY";
    case RegistryKey::kDword:
      return "a REG_DWORD";
    default:
      return "a value of type " + std::to_string(value.type);
  }
}

}  // namespace

RegistryKey::Value StringValue(const std::string& text) {
  RegistryKey::Value value;
  value.type = RegistryKey::kString;
  for (const char c : text) {
    value.data.push_back(static_cast<std::uint8_t>(c));
    value.data.push_back(0);
  }
  value.data.insert(value.data.end(), {0, 0});
  return value;
}

bool IntegerOf(const RegistryKey::Value& value, int* out) {
  if (value.type != RegistryKey::kString) return false;
  // Up to the first zero, which need not be there: the registry does not insist on it.
  std::string text;
  const std::vector<std::uint8_t>& data = value.data;
  std::size_t i = 0;
  for (; i + 1 < data.size(); i += 2) {
    const unsigned unit = data[i] | (data[i + 1] << 8);
    if (unit == 0) break;
    if (unit > 0x7f) return false;  // no digit, sign or blank
    text += static_cast<char>(unit);
  }
  if (i + 1 == data.size()) return false;  // half a character: not text
  // The settings file trims its values; a text written with a blank before it reads the same here.
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return false;
  return ParseStoredInteger(std::string_view(text).substr(first, last - first + 1), out);
}

RegistryStore::RegistryStore(std::unique_ptr<RegistryKey> key) : key_(std::move(key)) {}

RegistryStore::~RegistryStore() {
  if (pending_.empty()) return;
  std::string reason;
  Report(WritePending(kLockWaitMs, &reason), reason);
}

void RegistryStore::KeepLargest(std::initializer_list<const char*> names) {
  for (const char* name : names) largest_names_.insert(Lower(name));
}

int RegistryStore::ReadInteger(const char* name, int fallback) {
  if (const auto it = pending_.find(Lower(name)); it != pending_.end()) return it->second.second;
  RegistryKey::Value value;
  std::string reason;
  switch (key_->Read(name, &value, &reason)) {
    case RegistryKey::Found::kYes: {
      int stored = 0;
      return IntegerOf(value, &stored) ? stored : fallback;
    }
    case RegistryKey::Found::kAbsent:
      return fallback;
    case RegistryKey::Found::kFailed:
      ReadFailed(reason);
      return fallback;
  }
  return fallback;
}

void RegistryStore::WriteInteger(const char* name, int value) {
  const std::string lower = Lower(name);
  // Nor does a kept-largest value waiting for a write go down before it is written.
  if (const auto it = pending_.find(lower); it != pending_.end() && largest_names_.count(lower)) {
    value = std::max(value, it->second.second);
  }
  pending_[lower] = {name, value};
  std::string reason;
  Report(WritePending(kLockWaitMs, &reason), reason);
}

bool RegistryStore::WritePending(int lock_wait_ms, std::string* reason) {
  bool all = true;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const auto& [lower, entry] = *it;
    const auto& [name, value] = entry;
    const bool largest = largest_names_.count(lower) > 0;
    // Under the lock, the read and the write of a best score are one step for every running copy.
    if (largest && !key_->Lock(lock_wait_ms)) {
      if (all) *reason = "another running copy of the program holds the lock of the best scores";
      all = false;
      ++it;
      continue;
    }
    std::string why;
    bool done = false;
    RegistryKey::Value now;
    switch (key_->Read(name, &now, &why)) {
      case RegistryKey::Found::kFailed:
        break;
      case RegistryKey::Found::kAbsent:
        done = key_->Write(name, StringValue(std::to_string(value)), &why);
        break;
      case RegistryKey::Found::kYes: {
        int stored = 0;
        if (IntegerOf(now, &stored)) {
          // A best score written meanwhile by another running copy stays if it is the larger.
          done = (largest && stored >= value) || key_->Write(name, StringValue(std::to_string(value)), &why);
        } else if (KeepAside(name, now, &why)) {
          done = key_->Write(name, StringValue(std::to_string(value)), &why);
        } else {
          why = name + " holds " + Describe(now) + " and no copy of it could be kept (" + why +
                "), so it is left as it is";
        }
        break;
      }
    }
    if (largest) key_->Unlock();
    if (done) {
      it = pending_.erase(it);
      continue;
    }
    if (all) *reason = why;
    all = false;
    ++it;
  }
  return all;
}

bool RegistryStore::KeepAside(const std::string& name, const RegistryKey::Value& value, std::string* reason) {
  const std::string lower = Lower(name);
  // A write that failed after the copy was made does not make a second one.
  if (const auto it = kept_aside_.find(lower); it != kept_aside_.end() && it->second == value) return true;
  for (int n = 1; n <= kMaxCopiesAside; ++n) {
    const std::string copy = name + ".damaged" + (n == 1 ? std::string() : '.' + std::to_string(n));
    RegistryKey::Value there;
    switch (key_->Read(copy, &there, reason)) {
      case RegistryKey::Found::kFailed:
        return false;
      case RegistryKey::Found::kYes:
        if (there == value) break;  // kept by an earlier start whose write then failed
        continue;
      case RegistryKey::Found::kAbsent:
        if (!key_->Write(copy, value, reason)) return false;
        break;
    }
    std::fprintf(stderr,
                 "chompo: %s\\%s held %s: a copy is kept as %s, and it is written again with its new value\n",
                 key_->Where().c_str(), name.c_str(), Describe(value).c_str(), copy.c_str());
    kept_aside_[lower] = value;
    return true;
  }
  *reason = "there are too many damaged copies beside it";
  return false;
}

void RegistryStore::Report(bool stored, const std::string& reason) {
  if (stored) {
    // Said, so that whoever read the failure knows the kept values reached the key after all.
    if (!said_.empty()) {
      std::fprintf(stderr, "chompo: the best scores and settings are saved to the registry key %s again\n",
                   key_->Where().c_str());
    }
    said_.clear();
  } else if (reason != said_) {
    // Said when writing starts to fail, and again after any success: not at every game over.
    std::fprintf(stderr,
                 "chompo: the best scores and settings could not be saved to the registry key %s: %s\n",
                 key_->Where().c_str(), reason.c_str());
    said_ = reason;
  }
  last_write_stored_ = stored;
}

void RegistryStore::ReadFailed(const std::string& reason) {
  if (read_failure_said_) return;
  read_failure_said_ = true;
  std::fprintf(stderr,
               "chompo: the registry key %s cannot be read (%s): the best scores and settings start from "
               "nothing\n",
               key_->Where().c_str(), reason.c_str());
}

}  // namespace chompo
