// The sound output's rules on virtual time: which outputs are tried, how retries back off, when the watch closes,
// reopens or retries.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "outputrules.h"

namespace chompo {
namespace {

using Kinds = std::vector<OutputKind>;

// Our stream to the server first unless SDL_AUDIODRIVER names a driver; SDL's drivers dropped once the server
// has played, as they could take the sound card from a server coming back.
TEST(OutputRules, TheOrderFollowsTheNamedDriverAndWhatHasWorked) {
  struct Case {
    const char* what;
    bool driver_named;
    OutputKind worked;  // None: nothing has played yet
    Kinds order;
  };
  const Case cases[] = {
      {"fresh", false, OutputKind::None, {OutputKind::Server, OutputKind::Sdl}},
      {"driver named", true, OutputKind::None, {OutputKind::Sdl}},
      {"server worked", false, OutputKind::Server, {OutputKind::Server}},
      {"server worked, driver named", true, OutputKind::Server, {}},
      {"SDL worked", false, OutputKind::Sdl, {OutputKind::Server, OutputKind::Sdl}},
  };
  for (const Case& c : cases) {
    OutputRules rules;
    if (c.worked != OutputKind::None) rules.Opened(c.worked);
    EXPECT_EQ(rules.Order(c.driver_named), c.order) << c.what;
    EXPECT_EQ(rules.RetryServerOnly(), c.worked == OutputKind::Server) << c.what;
  }
}

// Where nothing has played every retry probes every driver, so they spread out; where something has, it is
// expected back soon and is tried every kRetryMs.
TEST(OutputRules, RetriesBackOffOnlyWhereNothingHasWorked) {
  struct Case {
    const char* what;
    OutputKind worked;
    std::vector<int> waits;  // after each failure in a row
  };
  const Case cases[] = {
      // 250 << 1, << 2, ... up to 8000.
      {"nothing worked", OutputKind::None, {500, 1000, 2000, 4000, 8000, 8000, 8000}},
      {"server worked", OutputKind::Server, {250, 250, 250, 250, 250, 250, 250}},
      {"SDL worked", OutputKind::Sdl, {250, 250, 250}},
  };
  for (const Case& c : cases) {
    OutputRules rules;
    if (c.worked != OutputKind::None) rules.Opened(c.worked);
    std::int64_t now = 10000;
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      rules.Failed(now);
      EXPECT_EQ(rules.NextTry() - now, c.waits[i]) << c.what << ", failure " << i + 1;
      now = rules.NextTry();
    }
  }
}

// An outage is said once when it starts and once when it ends, however many retries fail between; the next
// outage is said again.
TEST(OutputRules, AnOutageIsSaidOnceAtEachEnd) {
  OutputRules rules;
  EXPECT_FALSE(rules.Opened(OutputKind::Server)) << "nothing was failing";
  EXPECT_TRUE(rules.TryRealNow());
  EXPECT_TRUE(rules.Failed(0));
  EXPECT_FALSE(rules.TryRealNow()) << "a Play leaves the real output to the retries";
  EXPECT_FALSE(rules.Failed(250));
  EXPECT_FALSE(rules.Failed(500));
  EXPECT_EQ(rules.Failures(), 3);
  EXPECT_TRUE(rules.Opened(OutputKind::Server));
  EXPECT_TRUE(rules.TryRealNow());
  EXPECT_FALSE(rules.Opened(OutputKind::Server));
  EXPECT_TRUE(rules.Failed(9000)) << "a second outage";

  rules.Reset();
  EXPECT_TRUE(rules.TryRealNow());
  EXPECT_EQ(rules.Order(false), (Kinds{OutputKind::Server, OutputKind::Sdl})) << "nothing has worked again";
}

// Each timeline starts with the output opened at 0 (idle delay 3000 ms) and walks its looks in order.
TEST(OutputRules, TheWatchClosesReopensAndRetriesInTime) {
  struct Look {
    std::int64_t at;
    enum { kWatch, kTouch, kFail } event;
    bool sounding = false, lost = false, standing_in = false;
    OutputStep step = OutputStep::Nothing;  // what the watch does
  };
  constexpr auto W = Look::kWatch, T = Look::kTouch, F = Look::kFail;
  constexpr auto Nothing = OutputStep::Nothing, Close = OutputStep::Close, Reopen = OutputStep::Reopen,
                 Retry = OutputStep::Retry;
  struct Timeline {
    const char* what;
    std::vector<Look> looks;
  };
  const Timeline timelines[] = {
      {"silent: closes at the delay, not before",
       {{2999, W, false, false, false, Nothing}, {3000, W, false, false, false, Close}}},
      {"a sounding clip holds it open; silence counts from the last look that heard it",
       {{2000, W, true, false, false, Nothing},
        {4000, W, true, false, false, Nothing},
        {6999, W, false, false, false, Nothing},
        {7000, W, false, false, false, Close}}},
      {"a Play or Stop counts the silence afresh",
       {{2500, T}, {5499, W, false, false, false, Nothing}, {5500, W, false, false, false, Close}}},
      {"lost: reopened while a clip sounds, closed while silent, the retry due at once",
       {{100, W, true, true, false, Reopen}, {200, W, false, true, false, Close}}},
      {"a lost output goes first, before the idle close and the retry",
       {{0, F}, {5000, W, false, true, true, Close}, {5000, W, true, true, true, Reopen}}},
      {"standing in: the real output is retried once due (first wait 500 ms)",
       {{0, F},
        {499, W, true, false, true, Nothing},
        {500, W, true, false, true, Retry},
        {500, W, true, false, false, Nothing}}},
      {"standing in but idle: it closes, nothing is tried",
       {{0, F}, {3000, W, false, false, true, Close}}},
  };
  for (const Timeline& t : timelines) {
    OutputRules rules;
    rules.Touch(0);
    for (const Look& look : t.looks) {
      if (look.event == T) {
        rules.Touch(look.at);
        continue;
      }
      if (look.event == F) {
        rules.Failed(look.at);
        continue;
      }
      EXPECT_EQ(rules.Watch(look.at, look.sounding, look.lost, look.standing_in), look.step)
          << t.what << ", at " << look.at;
      if (look.lost) {
        EXPECT_EQ(rules.NextTry(), look.at) << t.what;
      }
    }
  }
}

}  // namespace
}  // namespace chompo
