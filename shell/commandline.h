// The program's command line: decided before any window exists, so --help and --version need no display.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace chompo {

class Bindings;

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  // What to print: the help or the version for stdout, the complaint and the usage for stderr.
  QString text;
  // --clock: the device straight onto the screen showing the time of day, without the splash.
  bool clock = false;
};

// arguments: the whole command line, the program's name first. Options of the toolkit itself
// (-platform, -style, ...) are accepted and left for the application object. in_force: the bindings --help
// lists, asked only for it; without it the defaults.
CommandLine ParseCommandLine(const QStringList& arguments, const std::function<Bindings()>& in_force = {});

// The exit status for an action that ends the program at once: 0 for help and version, 2 for a bad line.
int ExitStatus(CommandLine::Action action);

}  // namespace chompo
