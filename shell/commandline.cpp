// The program's command line.
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace chompo {

namespace {

// The toolkit's own options that take a value and those that do not: QApplication reads them later.
constexpr const char* kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry", "qwindowgeometry",
    "title", "qwindowtitle", "icon", "qwindowicon", "style", "stylesheet", "session", "name"};
// Kept apart from the options with values because the parser must know which ones consume the next
// argument.
constexpr const char* kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Read with the options: what the device window does besides the game's arrow keys and its menu's keys, and
// what a controller does.
constexpr const char* kKeys =
    "\nKeys on the device window:\n"
    "  Arrow keys             Walk the man.\n"
    "  Ctrl+Plus, Ctrl+Minus  Zoom in and out: 100, 125, 150, 200, 250, 300 %.\n"
    "  Ctrl+0                 Back to 100 %. Ctrl+wheel zooms too.\n"
    "  Ctrl+T                 Keep the device above other windows, or not.\n"
    "  M                      Sound off or on.\n"
    "  Minus, Plus, =         Volume down and up, in 8 steps; M keeps its own.\n"
    "  L                      Segments fade as liquid crystal does, or switch at once.\n"
    "  C                      Captions of the sounds below the device, or none.\n"
    "  F5                     Suspend the game and exit; on the idle device, resume it.\n"
    "  F12                    Save a picture of the device in the Pictures folder.\n"
    "  F1, F2, F3, Esc        About, readme, what's new, exit.\n"
    "Zoom, always-on-top, sound, volume, fade and captions are kept for the next start.\n"
    "\nA game controller:\n"
    "  D-pad, left stick      Walk the man.\n"
    "  Face buttons           Left, top and right are AMA, PRO and TIME, as on the device:\n"
    "                         X, Y and B on an Xbox pad, square, triangle and circle on a\n"
    "                         PlayStation pad; by place, whatever a pad prints on them.\n"
    "  Start                  Play, on the splash window.\n";

}  // namespace

// Checks in a fixed order: a parse error first, then a stray argument, then help, then version. A
// bad line is therefore an error even when it also asks for help, and help wins when both help and
// version are given.
CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A pocket LCD maze game that doubles as a clock."));
  // Toolkit options are single-dash words; -h and -v stay short options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  // Declared only so that parsing does not reject them as unknown; their values are never read
  // here.
  for (const char* name : kToolkitValueOptions) {
    // The value name is what makes the option take a value: in "-platform offscreen" the second
    // word belongs to the option, where otherwise it would be left over as a positional argument
    // and refused below.
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kToolkitFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  // Taken once every option is added, since the text is built from the options known at that
  // moment. The errors and the help both use it, but only the help adds the list of keys.
  const QString usage = parser.helpText();
  // Unlike process(), parse() neither prints nor exits: it returns false for an unknown option or
  // a missing value, and the caller decides what to do with the text.
  if (!parser.parse(arguments)) return {CommandLine::Action::kError, parser.errorText() + u'\n' + usage};
  // The program's name is not counted among the positional arguments, so any entry here is a stray
  // word. Only the first is named in the message.
  if (!parser.positionalArguments().isEmpty()) {
    return {CommandLine::Action::kError,
            QStringLiteral("Unexpected argument '%1'.\n").arg(parser.positionalArguments().first()) + usage};
  }
  if (parser.isSet(help)) return {CommandLine::Action::kHelp, usage + QLatin1String(kKeys)};
  if (parser.isSet(version)) {
    return {CommandLine::Action::kVersion, QStringLiteral("chompo ") + QStringLiteral(CHOMPO_VERSION) + u'\n'};
  }
  // The defaults stand: kRun with no text, so the program goes on to start.
  return {};
}

int ExitStatus(CommandLine::Action action) { return action == CommandLine::Action::kError ? 2 : 0; }

}  // namespace chompo
