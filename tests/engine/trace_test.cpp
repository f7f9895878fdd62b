// A golden trace: one whole amateur game and one professional game on a fixed seed, the man walking a fixed round,
// written as text (every change of the read-out and the figures, every sound operation but the beat's beeps) and
// compared with the stored baseline. Set CHOMPO_REGENERATE_TRACES=1 to rewrite the baseline after a deliberate
// change of behaviour, then read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "session.h"

namespace chompo {
namespace {

using namespace play;

TEST(GoldenTrace, ScriptedGamesMatchTheBaseline) {
  // The baseline lives beside this file, in golden/.
  const std::string path = GoldenPath("walk.trace");
  Session s(WalkDevice());
  const std::string trace = PlayWalk(s);
  if (std::getenv("CHOMPO_REGENERATE_TRACES")) {
    std::ofstream(path) << trace;
    GTEST_SKIP() << "baseline rewritten: " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no baseline at " << path;
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(FirstDifference(stored.str(), trace), "");
}

}  // namespace
}  // namespace chompo
