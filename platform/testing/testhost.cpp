// Test host and in-memory settings.
#include "testhost.h"

#include <strings.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storedinteger.h"

namespace chompo {

TimeOfDay TestHost::Now() {
  constexpr std::int64_t kDay = 24LL * 3600 * 1000;
  const std::int64_t start =
      ((start_.hour * 60LL + start_.minute) * 60 + start_.second) * 1000 + start_.millisecond;
  // The time of day wraps at midnight: a start of 23:59:59.500 with the clock at 1000 gives
  // 00:00:00.500.
  const std::int64_t t = (start + clock_.Now()) % kDay;
  return {static_cast<int>(t / 3600000), static_cast<int>(t / 60000 % 60), static_cast<int>(t / 1000 % 60),
          static_cast<int>(t % 1000)};
}

// The seed depends only on the virtual time of day and seed_, so a test run repeats its random
// numbers. The unsigned product wraps by design of the type, and the odd multiplier keeps
// different milliseconds apart.
void TestHost::Randomize() {
  const TimeOfDay t = Now();
  const std::uint32_t ms = static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
  random_.Seed(ms * 2654435761u ^ seed_);
}

// Names match without regard to case, so "Volume" and "volume" share one entry, spelled as first
// written.
MemoryStore::Value* MemoryStore::Lookup(const char* name) {
  for (int i = 0; i < count_; ++i) {
    if (strcasecmp(values_[i].name, name) == 0) return &values_[i];
  }
  return nullptr;
}

// Null tells a name never written from one holding an empty text.
const char* MemoryStore::Text(const char* name) const {
  for (int i = 0; i < count_; ++i) {
    if (strcasecmp(values_[i].name, name) == 0) return values_[i].text;
  }
  return nullptr;
}

namespace {

// Copies a name or a text whole, or stops the test that overfills the store: cut short, it would read back
// as something else.
void CopyWhole(char* to, std::size_t size, const char* from, const char* what) {
  if (std::strlen(from) >= size) {
    std::fprintf(stderr, "memory store: the %s \"%s\" is longer than %zu characters\n", what, from, size - 1);
    std::abort();
  }
  std::snprintf(to, size, "%s", from);
}

}  // namespace

void MemoryStore::SetText(const char* name, const char* text) {
  Value* v = Lookup(name);
  if (!v) {
    if (count_ == kMaxValues) {
      std::fprintf(stderr, "memory store: more than %d names (%s)\n", kMaxValues, name);
      std::abort();
    }
    v = &values_[count_++];
    CopyWhole(v->name, sizeof v->name, name, "name");
  }
  CopyWhole(v->text, sizeof v->text, text, "text");
}

int MemoryStore::ReadInteger(const char* name, int fallback) {
  const Value* v = Lookup(name);
  int n = 0;
  // The fallback serves both a missing name and a text that isn't a plain integer: "+12" reads as
  // 12, "12 " gives the fallback.
  return v && ParseStoredInteger(v->text, &n) ? n : fallback;
}

void MemoryStore::WriteInteger(const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetText(name, text);
  // Counts each integer write, even of an unchanged value; a direct SetText doesn't count.
  ++writes;
}

}  // namespace chompo
