// Fuzz target: a suspended game read onto a fresh device. Reading never fails loudly; a game it accepts
// writes itself back the same way twice and plays on for a while without fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "suspend.h"
#include "testdevice.h"

namespace {

// Reads the text onto a fresh device; when it is accepted, writes the game back into out.
bool ReadOnto(const std::string& text, std::string* out) {
  chompo::TestDevice d;
  d.Create();
  const char* why = nullptr;
  if (!chompo::ResumeGame(text.data(), text.size(), &why)) {
    if (!why || !*why) std::abort();  // a refusal always says why
    return false;
  }
  char written[chompo::kMaxSuspendedGame];
  const std::size_t length = chompo::SuspendGame(written, sizeof written);
  if (length == 0) std::abort();  // an accepted game is a running game
  out->assign(written, length);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // An odd first byte gets the text a matching check line, so that the checks behind the sum are fuzzed too.
  if (data[0] & 1) {
    const std::size_t check = text.rfind("\ncheck ");
    if (check != std::string::npos) text.resize(check + 1);
    char line[32];
    std::snprintf(line, sizeof line, "check %08x\n",
                  static_cast<unsigned>(chompo::SuspendChecksum(text.data(), text.size())));
    text += line;
  }

  std::string once, twice;
  if (!ReadOnto(text, &once)) return 0;
  if (!ReadOnto(once, &twice) || twice != once) std::abort();  // what is written reads back as the same game

  // The accepted game plays on: every timer's handler and the man's keys over what was read.
  chompo::TestDevice d;
  d.Create();
  const char* why = nullptr;
  if (!chompo::ResumeGame(text.data(), text.size(), &why)) std::abort();
  for (int i = 0; i < 300 && chompo::G.InGioco; ++i) {
    d.Advance(97);
    d.Key(chompo::kKeyLeft + i % 4);
  }
  return 0;
}
