// Test host and in-memory settings.
#include "testhost.h"

#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace chompo {

TimeOfDay TestHost::Now() {
  constexpr std::int64_t kDay = 24LL * 3600 * 1000;
  const std::int64_t start =
      ((start_.hour * 60LL + start_.minute) * 60 + start_.second) * 1000 + start_.millisecond;
  const std::int64_t t = (start + clock_.Now()) % kDay;
  return {static_cast<int>(t / 3600000), static_cast<int>(t / 60000 % 60), static_cast<int>(t / 1000 % 60),
          static_cast<int>(t % 1000)};
}

void TestHost::Randomize() {
  const TimeOfDay t = Now();
  const std::uint32_t ms = static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
  random_.Seed(ms * 2654435761u ^ seed_);
}

MemoryStore::Value* MemoryStore::Lookup(const char* name) {
  for (int i = 0; i < count_; ++i) {
    if (strcasecmp(values_[i].name, name) == 0) return &values_[i];
  }
  return nullptr;
}

const char* MemoryStore::Text(const char* name) const {
  for (int i = 0; i < count_; ++i) {
    if (strcasecmp(values_[i].name, name) == 0) return values_[i].text;
  }
  return nullptr;
}

void MemoryStore::SetText(const char* name, const char* text) {
  Value* v = Lookup(name);
  if (!v) {
    if (count_ == kMaxValues) std::abort();
    v = &values_[count_++];
    std::snprintf(v->name, sizeof v->name, "%s", name);
  }
  std::snprintf(v->text, sizeof v->text, "%s", text);
}

int MemoryStore::ReadInteger(const char* name, int fallback) {
  const Value* v = Lookup(name);
  if (!v || v->text[0] == '\0') return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(v->text, &end, 10);
  if (*end != '\0' || n < INT32_MIN || n > INT32_MAX) return fallback;
  return static_cast<int>(n);
}

void MemoryStore::WriteInteger(const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetText(name, text);
  ++writes;
}

}  // namespace chompo
