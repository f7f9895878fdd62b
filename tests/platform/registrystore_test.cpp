// The registry store's rules over a key in memory that behaves as the registry does, and on Windows over a
// real key.
#include "registrystore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chompo {
namespace {

using Value = RegistryKey::Value;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A key in memory with the registry's rules: names matched without regard to case, a replaced value keeps
// the spelling it was made with. The test can refuse writes and reads, and act as another running copy.
struct MemoryKeyState {
  std::vector<std::pair<std::string, Value>> values;  // spelling and value, in the order made
  bool refuse_writes = false;
  int writes_left = -1;  // refused once this many more have been made; -1 for no end
  bool refuse_reads = false;
  bool lock_held_elsewhere = false;
  bool locked = false;
  // What another copy does while this one waits for the lock.
  std::function<void(MemoryKeyState&)> before_lock;

  Value* Find(const std::string& name) {
    for (auto& [spelling, value] : values) {
      if (Lower(spelling) == Lower(name)) return &value;
    }
    return nullptr;
  }
  void Set(const std::string& name, const Value& value) {
    if (Value* there = Find(name)) {
      *there = value;
    } else {
      values.emplace_back(name, value);
    }
  }
};

class MemoryKey final : public RegistryKey {
 public:
  explicit MemoryKey(MemoryKeyState& state) : state_(state) {}
  std::string Where() const override { return "HKEY_CURRENT_USER\\Software\\Tarvex\\Chompo"; }
  Found Read(const std::string& name, Value* value, std::string* reason) override {
    if (state_.refuse_reads) {
      *reason = "Access is denied";
      return Found::kFailed;
    }
    const Value* there = state_.Find(name);
    if (!there) return Found::kAbsent;
    *value = *there;
    return Found::kYes;
  }
  bool Write(const std::string& name, const Value& value, std::string* reason) override {
    if (state_.refuse_writes || state_.writes_left == 0) {
      *reason = "Access is denied";
      return false;
    }
    if (state_.writes_left > 0) --state_.writes_left;
    state_.Set(name, value);
    return true;
  }
  bool Lock(int) override {
    if (state_.before_lock) state_.before_lock(state_);
    if (state_.lock_held_elsewhere) return false;
    state_.locked = true;
    return true;
  }
  void Unlock() override { state_.locked = false; }

 private:
  MemoryKeyState& state_;
};

Value Text(const std::u16string& text, bool ending_zero = true) {
  Value value{RegistryKey::kString, {}};
  for (const char16_t unit : text) {
    value.data.push_back(static_cast<std::uint8_t>(unit & 0xff));
    value.data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  if (ending_zero) value.data.insert(value.data.end(), {0, 0});
  return value;
}

Value Dword(std::uint32_t number) {
  return {RegistryKey::kDword,
          {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
           static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class RegistryStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<RegistryStore> Open() {
    auto store = std::make_unique<RegistryStore>(std::make_unique<MemoryKey>(key_));
    store->KeepLargest({"HiScoreA", "HiScoreP"});
    return store;
  }
  MemoryKeyState key_;
};

TEST_F(RegistryStoreTest, ReadsOnlyDecimalTextInAStringValue) {
  struct Case {
    const char* what;
    const char* name;  // as stored
    Value value;
    int expected;  // the fallback is 77
  };
  const Case cases[] = {
      {"decimal text", "HiScoreA", Text(u"1234"), 1234},
      {"another spelling of the name", "hiscorea", Text(u"1234"), 1234},
      {"no ending zero", "HISCOREA", Text(u"55", false), 55},
      {"a blank before it", "HiScoreA", Text(u" 1234"), 1234},
      {"zero", "HiScoreA", Text(u"0"), 0},
      {"the largest int", "HiScoreA", Text(u"2147483647"), 2147483647},
      {"beyond int", "HiScoreA", Text(u"99999999999"), 77},
      {"not a number", "HiScoreA", Text(u"12x"), 77},
      {"empty text", "HiScoreA", Text(u""), 77},
      {"letters whose low bytes are digits", "HiScoreA", Text(u"\u0131\u0132"), 77},
      {"half a character", "HiScoreA", Value{RegistryKey::kString, {'1', 0, '2'}}, 77},
      {"a REG_DWORD", "HiScoreA", Dword(1234), 77},
      {"a REG_BINARY", "HiScoreA", Value{RegistryKey::kBinary, {'1', 0, '2', 0, 0, 0}}, 77},
      {"a REG_EXPAND_SZ", "HiScoreA", Value{RegistryKey::kExpandString, Text(u"12").data}, 77},
      {"only the other mode", "HiScoreP", Text(u"5"), 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    key_ = {};
    key_.Set(c.name, c.value);
    EXPECT_EQ(Open()->ReadInteger("HiScoreA", 77), c.expected);
  }
  key_ = {};
  EXPECT_EQ(Open()->ReadInteger("HiScoreA", 77), 77) << "absent";
}

TEST_F(RegistryStoreTest, AWriteIsDecimalTextInAStringValueAndReadsBack) {
  key_.Set("hiscorep", Text(u"4200"));
  {
    auto store = Open();
    store->WriteInteger("HiScoreA", -12350);
    store->WriteInteger("HiScoreP", 4300);
    EXPECT_TRUE(store->LastWriteStored());
    EXPECT_FALSE(key_.locked);
  }
  // As the original program wrote them, so that it reads ours.
  ASSERT_NE(key_.Find("HiScoreA"), nullptr);
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"-12350"));
  EXPECT_EQ(*key_.Find("HiScoreP"), Text(u"4300"));
  EXPECT_EQ(key_.values.size(), 2u);
  auto next_run = Open();
  EXPECT_EQ(next_run->ReadInteger("hiscorea", 0), -12350);
}

// What the store cannot read is never lost: before its first overwrite it is copied as it was, and said once.
TEST_F(RegistryStoreTest, AValueOfTheWrongKindIsKeptAsideBeforeItIsOverwritten) {
  struct Case {
    const char* what;
    Value damaged;
    const char* said;
  };
  const Case cases[] = {
      {"a REG_DWORD", Dword(9000), "held a REG_DWORD"},
      {"a REG_BINARY", Value{RegistryKey::kBinary, {0xde, 0xad}}, "held a REG_BINARY"},
      {"text that is no number", Text(u"lots"), "held text that is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    key_ = {};
    key_.Set("hiscorea", c.damaged);
    auto store = Open();
    EXPECT_EQ(store->ReadInteger("HiScoreA", 0), 0);
    EXPECT_EQ(*key_.Find("HiScoreA"), c.damaged) << "a read alone changes nothing";
    ::testing::internal::CaptureStderr();
    store->WriteInteger("HiScoreA", 500);
    store->WriteInteger("HiScoreA", 600);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store->LastWriteStored());
    EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"600"));
    ASSERT_NE(key_.Find("HiScoreA.damaged"), nullptr);
    EXPECT_EQ(*key_.Find("HiScoreA.damaged"), c.damaged);
    EXPECT_EQ(key_.values.size(), 2u) << "one copy only";
    EXPECT_EQ(Count(said, "\n"), 1) << said;
    EXPECT_EQ(Count(said, c.said), 1) << said;
    EXPECT_EQ(Count(said, "kept as HiScoreA.damaged"), 1) << said;
  }
}

TEST_F(RegistryStoreTest, ACopyAsideIsMadeOnceEvenWhenTheWriteAfterItFails) {
  key_.Set("HiScoreA", Dword(7));
  key_.writes_left = 1;  // the copy, then no more
  auto store = Open();
  ::testing::internal::CaptureStderr();
  store->WriteInteger("HiScoreA", 20);
  store->WriteInteger("HiScoreA", 30);
  key_.writes_left = -1;
  store->WriteInteger("HiScoreA", 40);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store->LastWriteStored());
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"40"));
  EXPECT_EQ(*key_.Find("HiScoreA.damaged"), Dword(7));
  EXPECT_EQ(key_.Find("HiScoreA.damaged.2"), nullptr);
  EXPECT_EQ(Count(said, "kept as HiScoreA.damaged"), 1) << said;
}

TEST_F(RegistryStoreTest, AnEarlierCopyAsideIsNeverReplaced) {
  key_.Set("HiScoreA", Dword(7));
  key_.Set("HiScoreA.damaged", Text(u"an earlier one"));
  auto store = Open();
  ::testing::internal::CaptureStderr();
  store->WriteInteger("HiScoreA", 20);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(*key_.Find("HiScoreA.damaged"), Text(u"an earlier one"));
  ASSERT_NE(key_.Find("HiScoreA.damaged.2"), nullptr) << said;
  EXPECT_EQ(*key_.Find("HiScoreA.damaged.2"), Dword(7));
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"20"));
}

TEST_F(RegistryStoreTest, AValueThatCannotBeKeptAsideIsLeftAsItIs) {
  key_.Set("HiScoreA", Dword(7));
  for (int n = 1; n <= RegistryStore::kMaxCopiesAside; ++n) {
    key_.Set("HiScoreA.damaged" + (n == 1 ? std::string() : "." + std::to_string(n)), Text(u"full"));
  }
  auto store = Open();
  ::testing::internal::CaptureStderr();
  store->WriteInteger("HiScoreA", 20);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(store->LastWriteStored());
  EXPECT_EQ(*key_.Find("HiScoreA"), Dword(7));
  EXPECT_EQ(Count(said, "too many damaged copies"), 1) << said;
  EXPECT_EQ(store->ReadInteger("HiScoreA", 0), 20) << "the score is kept in memory";
}

// Another running copy's larger best score, written while this one waited for the lock, stays: the value is
// read again under the lock, not taken from an earlier read.
TEST_F(RegistryStoreTest, ABestScoreWrittenMeanwhileByAnotherCopyIsNeverLowered) {
  key_.Set("HiScoreA", Text(u"100"));
  key_.Set("Zoom", Text(u"3"));
  auto store = Open();
  ASSERT_EQ(store->ReadInteger("HiScoreA", 0), 100);
  key_.before_lock = [](MemoryKeyState& key) { key.Set("HiScoreA", Text(u"900")); };
  store->WriteInteger("HiScoreA", 500);
  EXPECT_TRUE(store->LastWriteStored());
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"900"));
  EXPECT_EQ(store->ReadInteger("HiScoreA", 0), 900);
  // A larger one of ours replaces it; a setting that is no best score goes down as it is told.
  key_.before_lock = nullptr;
  store->WriteInteger("HiScoreA", 1000);
  store->WriteInteger("Zoom", 1);
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"1000"));
  EXPECT_EQ(*key_.Find("Zoom"), Text(u"1"));
}

// A lock held elsewhere never stalls the program: the best score waits in memory, for the next write or the
// end, while the other settings are written at once.
TEST_F(RegistryStoreTest, ALockHeldElsewhereKeepsTheBestScoreForLater) {
  key_.Set("HiScoreA", Text(u"100"));
  key_.lock_held_elsewhere = true;
  {
    auto store = Open();
    ::testing::internal::CaptureStderr();
    store->WriteInteger("HiScoreA", 500);
    store->WriteInteger("Volume", 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->LastWriteStored());
    EXPECT_EQ(Count(said, "holds the lock of the best scores"), 1) << said;
    EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"100"));
    EXPECT_EQ(*key_.Find("Volume"), Text(u"2"));
    EXPECT_EQ(store->ReadInteger("HiScoreA", 0), 500);
    key_.lock_held_elsewhere = false;
    ::testing::internal::CaptureStderr();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"500")) << "written as the program ends";
  EXPECT_EQ(Count(said, "saved to the registry key HKEY_CURRENT_USER\\Software\\Tarvex\\Chompo again"), 1)
      << said;
}

// No rights, or the key gone: the game goes on with its values in memory; the failure is said when writing
// starts to fail, the recovery once, and the next write that works stores everything kept.
TEST_F(RegistryStoreTest, ARefusedWriteIsSaidOnceAndTriedAgainWithTheNext) {
  auto store = Open();
  key_.refuse_writes = true;
  ::testing::internal::CaptureStderr();
  store->WriteInteger("HiScoreA", 300);
  store->WriteInteger("HiScoreA", 200);  // a best score waiting to be written does not go down
  store->WriteInteger("HiScoreP", 40);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(store->LastWriteStored());
  EXPECT_EQ(Count(said, "\n"), 1) << said;
  EXPECT_EQ(Count(said,
                  "could not be saved to the registry key HKEY_CURRENT_USER\\Software\\Tarvex\\Chompo: "
                  "Access is denied"),
            1)
      << said;
  EXPECT_EQ(store->ReadInteger("HiScoreA", 0), 300);
  EXPECT_EQ(store->ReadInteger("HiScoreP", 0), 40);
  EXPECT_TRUE(key_.values.empty());
  EXPECT_FALSE(key_.locked) << "a refused write lets the lock go";

  key_.refuse_writes = false;
  ::testing::internal::CaptureStderr();
  store->WriteInteger("Zoom", 2);
  said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store->LastWriteStored());
  EXPECT_EQ(Count(said, " again\n"), 1) << said;
  EXPECT_EQ(*key_.Find("HiScoreA"), Text(u"300"));
  EXPECT_EQ(*key_.Find("HiScoreP"), Text(u"40"));
  EXPECT_EQ(*key_.Find("Zoom"), Text(u"2"));
}

TEST_F(RegistryStoreTest, AKeyThatCannotBeReadIsSaidOnceAndReadsTheFallbacks) {
  key_.Set("HiScoreA", Text(u"100"));
  key_.refuse_reads = true;
  auto store = Open();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(store->ReadInteger("HiScoreA", 7), 7);
  EXPECT_EQ(store->ReadInteger("HiScoreP", 8), 8);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(said, "\n"), 1) << said;
  EXPECT_EQ(Count(said, "cannot be read (Access is denied)"), 1) << said;
}

#if defined(_WIN32)
// Over the real registry, in a key of the test's own beside the player's: only Windows (or Wine) has one.
class RealRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    subkey_ = "Software\\Tarvex\\ChompoTest" +
              std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(DeleteUserRegistryKey(subkey_));
  }
  void TearDown() override { EXPECT_TRUE(DeleteUserRegistryKey(subkey_)); }
  std::unique_ptr<RegistryStore> Open() {
    auto store = std::make_unique<RegistryStore>(OpenUserRegistryKey(subkey_, true));
    store->KeepLargest({"HiScoreA", "HiScoreP"});
    return store;
  }
  Value Stored(const std::string& name) {
    Value value{0, {}};
    std::string reason;
    EXPECT_EQ(OpenUserRegistryKey(subkey_, true)->Read(name, &value, &reason), RegistryKey::Found::kYes)
        << name << ": " << reason;
    return value;
  }
  std::string subkey_;
};

TEST_F(RealRegistryTest, TheKeyIsMissingUntilItIsMadeAndNamesMatchWithoutRegardToCase) {
  EXPECT_EQ(OpenUserRegistryKey(subkey_, false), nullptr);
  std::string reason;
  ASSERT_TRUE(OpenUserRegistryKey(subkey_, true)->Write("hiscorea", Text(u"1234"), &reason)) << reason;
  ASSERT_NE(OpenUserRegistryKey(subkey_, false), nullptr);
  EXPECT_EQ(Open()->ReadInteger("HiScoreA", 0), 1234);
  Open()->WriteInteger("HISCOREA", 1300);
  EXPECT_EQ(Stored("HiScoreA"), Text(u"1300"));
}

TEST_F(RealRegistryTest, AReg_DwordIsKeptAsideAndTheBestScoreWrittenAsText) {
  std::string reason;
  ASSERT_TRUE(OpenUserRegistryKey(subkey_, true)->Write("HiScoreA", Dword(9000), &reason)) << reason;
  auto store = Open();
  EXPECT_EQ(store->ReadInteger("HiScoreA", 0), 0);
  ::testing::internal::CaptureStderr();
  store->WriteInteger("HiScoreA", 500);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store->LastWriteStored()) << said;
  EXPECT_EQ(Stored("HiScoreA"), Text(u"500"));
  EXPECT_EQ(Stored("HiScoreA.damaged"), Dword(9000));
}

// Two stores on one key, as two running copies: the one that writes the smaller score last does not lower it.
TEST_F(RealRegistryTest, TwoCopiesNeverLowerABestScore) {
  auto first = Open();
  auto second = Open();
  EXPECT_EQ(first->ReadInteger("HiScoreA", 0), 0);
  EXPECT_EQ(second->ReadInteger("HiScoreA", 0), 0);
  first->WriteInteger("HiScoreA", 900);
  second->WriteInteger("HiScoreA", 500);
  EXPECT_TRUE(second->LastWriteStored());
  EXPECT_EQ(Stored("HiScoreA"), Text(u"900"));
  EXPECT_EQ(second->ReadInteger("HiScoreA", 0), 900);
}

TEST_F(RealRegistryTest, AKeyRemovedWhileTheProgramRunsIsMadeAgain) {
  auto store = Open();
  store->WriteInteger("Zoom", 2);
  ASSERT_TRUE(DeleteUserRegistryKey(subkey_));
  store->WriteInteger("Zoom", 3);
  EXPECT_TRUE(store->LastWriteStored());
  EXPECT_EQ(Stored("Zoom"), Text(u"3"));
}
#endif

}  // namespace
}  // namespace chompo
