// A shared library loaded when first needed and kept for the process's life, its entry points found by name.
#pragma once

#include <QLibrary>
#include <initializer_list>
#include <mutex>
#include <string>

namespace chompo {

// The one loader behind SDL, libpulse and ALSA: QLibrary knows each platform's file names. Never unloaded, as
// those libraries keep threads and atexit work running on their code.
class RuntimeLibrary {
 public:
  struct Name {
    const char* file;  // without prefix or suffix: "SDL2", "pulse"
    int version;       // the major version in the file name; -1: none
  };

  // title names the library in the reasons given ("SDL", "PulseAudio").
  explicit RuntimeLibrary(const char* title) : title_(title) {}

  // Tries each name in order; false with every loader's complaint in *reason when none loads.
  bool Load(std::initializer_list<Name> names, std::string* reason);
  // Finds one entry point; false with "Missing SYMBOL in the TITLE library" in *reason.
  template <typename F>
  bool Resolve(const char* symbol, F* out, std::string* reason) {
    *out = reinterpret_cast<F>(Find(symbol, reason));
    return *out != nullptr;
  }

 private:
  QFunctionPointer Find(const char* symbol, std::string* reason);

  QLibrary library_;
  const char* title_;
};

// A table of entry points filled by Fill once per process, from whichever thread asks first; later calls return
// the same table. nullptr, with Fill's reason in *error, when it failed.
template <typename Table, bool (*Fill)(Table*, std::string*)>
const Table* LoadOnce(std::string* error) {
  static Table table;
  static std::string reason;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] { loaded = Fill(&table, &reason); });
  if (!loaded && error) *error = reason;
  return loaded ? &table : nullptr;
}

}  // namespace chompo
