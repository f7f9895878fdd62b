// The real registry key under HKEY_CURRENT_USER and the named mutex two running programs write under.
#include <windows.h>

#include <string>
#include <vector>

#include "registrystore.h"

namespace chompo {

namespace {

// Per session, as the running copies of one player are.
constexpr wchar_t kMutexName[] = L"Local\\Tarvex.Chompo.Settings";
// A value that keeps growing while it is read is read again at most so often.
constexpr int kReadAttempts = 4;

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The system's own words for an error, without the full stop and line end it ends with.
std::string Reason(LSTATUS code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (length > 0) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  }
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' '))
    out.pop_back();
  if (out.empty()) out = "error " + std::to_string(code);
  return out;
}

class WindowsRegistryKey final : public RegistryKey {
 public:
  WindowsRegistryKey(const std::string& subkey, HKEY key) : subkey_(subkey), key_(key) {
    mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
  }
  ~WindowsRegistryKey() override {
    if (key_) RegCloseKey(key_);
    if (mutex_) CloseHandle(mutex_);
  }
  WindowsRegistryKey(const WindowsRegistryKey&) = delete;
  WindowsRegistryKey& operator=(const WindowsRegistryKey&) = delete;

  std::string Where() const override { return "HKEY_CURRENT_USER\\" + subkey_; }

  Found Read(const std::string& name, Value* value, std::string* reason) override {
    const std::wstring wide = Wide(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Open(reason)) return Found::kFailed;
      DWORD type = 0;
      DWORD size = 0;
      LSTATUS status = RegQueryValueExW(key_, wide.c_str(), nullptr, &type, nullptr, &size);
      // Written anew between asking its size and reading it: asked again.
      bool whole = false;
      for (int read = 0; status == ERROR_SUCCESS && !whole && read < kReadAttempts; ++read) {
        value->data.assign(size, 0);
        status = RegQueryValueExW(key_, wide.c_str(), nullptr, &type, value->data.data(), &size);
        if (status == ERROR_SUCCESS) {
          value->data.resize(size);
          value->type = type;
          whole = true;
        } else if (status == ERROR_MORE_DATA) {
          status = ERROR_SUCCESS;
        }
      }
      if (whole) return Found::kYes;
      if (status == ERROR_SUCCESS) {
        *reason = name + " keeps changing while it is read";
        return Found::kFailed;
      }
      if (status == ERROR_FILE_NOT_FOUND) return Found::kAbsent;
      if (!Lost(status, reason)) return Found::kFailed;
    }
    return Found::kFailed;
  }

  bool Write(const std::string& name, const Value& value, std::string* reason) override {
    const std::wstring wide = Wide(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Open(reason)) return false;
      const LSTATUS status = RegSetValueExW(key_, wide.c_str(), 0, value.type, value.data.data(),
                                            static_cast<DWORD>(value.data.size()));
      if (status == ERROR_SUCCESS) return true;
      if (!Lost(status, reason)) return false;
    }
    return false;
  }

  bool Lock(int wait_ms) override {
    if (!mutex_) return true;  // no mutex to be had: the write goes on as it would without another copy
    // An abandoned mutex is ours now: its owner ended without letting it go.
    const DWORD waited = WaitForSingleObject(mutex_, static_cast<DWORD>(wait_ms));
    return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }

  void Unlock() override {
    if (mutex_) ReleaseMutex(mutex_);
  }

 private:
  bool Open(std::string* reason) {
    if (key_) return true;
    const LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, Wide(subkey_).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    if (status == ERROR_SUCCESS) return true;
    key_ = nullptr;
    *reason = Reason(status);
    return false;
  }

  // A key removed while open is made again once; any other failure is the reason. True to try again.
  bool Lost(LSTATUS status, std::string* reason) {
    *reason = Reason(status);
    if (status != ERROR_KEY_DELETED) return false;
    RegCloseKey(key_);
    key_ = nullptr;
    return true;
  }

  std::string subkey_;
  HKEY key_ = nullptr;
  HANDLE mutex_ = nullptr;
};

}  // namespace

std::unique_ptr<RegistryKey> OpenUserRegistryKey(const std::string& subkey, bool create) {
  HKEY key = nullptr;
  const std::wstring wide = Wide(subkey);
  LSTATUS status = create
                       ? RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
                       : RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (status != ERROR_SUCCESS) key = nullptr;
  if (!create && status == ERROR_FILE_NOT_FOUND) return nullptr;
  return std::make_unique<WindowsRegistryKey>(subkey, key);
}

bool DeleteUserRegistryKey(const std::string& subkey) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, Wide(subkey).c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

RegistryStore::RegistryStore() : RegistryStore(OpenUserRegistryKey(kUserRegistryKey, true)) {}

}  // namespace chompo
