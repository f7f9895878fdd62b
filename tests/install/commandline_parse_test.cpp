// The command line as the start-up reads it: what it asks for, and whether it asks for the desk clock.
#include <gtest/gtest.h>

#include <QStringList>

#include "commandline.h"

namespace chompo {
namespace {

TEST(CommandLine, ClockIsAskedOnlyByItsOptionAndEndsNothing) {
  struct Case {
    QStringList arguments;
    CommandLine::Action action;
    bool clock;
  };
  const Case cases[] = {
      {{"chompo"}, CommandLine::Action::kRun, false},
      {{"chompo", "--clock"}, CommandLine::Action::kRun, true},
      {{"chompo", "-platform", "xcb", "--clock"}, CommandLine::Action::kRun, true},
      {{"chompo", "--clock", "-reverse"}, CommandLine::Action::kRun, true},
      {{"chompo", "--clock", "--help"}, CommandLine::Action::kHelp, false},
      {{"chompo", "--clock", "stray"}, CommandLine::Action::kError, false},
      {{"chompo", "--clocks"}, CommandLine::Action::kError, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << c.arguments.join(u' ').toStdString();
    // Only a run starts anything: an answer or a refusal asks for no clock.
    if (c.action == CommandLine::Action::kRun) {
      EXPECT_EQ(line.clock, c.clock) << c.arguments.join(u' ').toStdString();
    }
  }
}

}  // namespace
}  // namespace chompo
