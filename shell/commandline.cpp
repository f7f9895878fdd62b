// The program's command line.
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <vector>

#include "bindings.h"

namespace chompo {

namespace {

// The toolkit's own options that take a value and those that do not: QApplication reads them later.
constexpr const char* kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry", "qwindowgeometry",
    "title", "qwindowtitle", "icon", "qwindowicon", "style", "stylesheet", "session", "name"};
constexpr const char* kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Read with the options: the key list, its first column as wide as its widest keys.
QString KeysText(const Bindings& bindings) {
  // Two passes over the same list: the first finds the widest keys entry, the second lays the
  // lines out with that width.
  const std::vector<KeyListLine> lines = bindings.KeyList();
  int width = 0;
  for (const KeyListLine& line : lines) {
    if (line.kind == KeyListLine::Kind::kKeys) width = std::max(width, static_cast<int>(line.keys.size()));
  }
  // Two spaces of margin, the keys column, two of gap: with a width of 5 that is 9 spaces, so a
  // further line of a description starts right under its first.
  const QString indent(2 + width + 2, u' ');
  QString text;
  for (const KeyListLine& line : lines) {
    const QString what = QString::fromStdString(line.what);
    switch (line.kind) {
      case KeyListLine::Kind::kHeading: text += u'\n' + what + u'\n'; break;
      case KeyListLine::Kind::kNote: text += what + u'\n'; break;
      case KeyListLine::Kind::kKeys: {
        QString entry = QStringLiteral("  ") + QString::fromStdString(line.keys).leftJustified(width + 2) + what;
        // The entry's inner line breaks are indented before its closing one is added; the other
        // way round, the next entry would be pushed right.
        text += entry.replace(u'\n', u'\n' + indent) + u'\n';
        break;
      }
    }
  }
  return text;
}

}  // namespace

// Errors are settled first, then help, then version, and only then an ordinary start. Nothing is
// printed and the program is not ended here: the text goes back in the result. in_force is called
// only for help, and may be empty, which lists the default bindings.
CommandLine ParseCommandLine(const QStringList& arguments, const std::function<Bindings()>& in_force) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A pocket LCD maze game that doubles as a clock."));
  // Toolkit options are single-dash words; -h and -v stay short options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
  const QCommandLineOption clock(QStringLiteral("clock"),
                                 QStringLiteral("Start as a desk clock: the device on the screen showing the time "
                                                "of day, without the splash."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(clock);
  // Declared so that parse does not refuse them as unknown. The value name makes the parser take
  // the next word too: without it, in "-style fusion", "fusion" would count as a positional
  // argument and be refused below.
  for (const char* name : kToolkitValueOptions) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kToolkitFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  // Taken once every option is declared, since both the error texts and the help end or begin with
  // it.
  const QString usage = parser.helpText();
  if (!parser.parse(arguments)) return {CommandLine::Action::kError, parser.errorText() + u'\n' + usage};
  if (!parser.positionalArguments().isEmpty()) {
    return {CommandLine::Action::kError,
            QStringLiteral("Unexpected argument '%1'.\n").arg(parser.positionalArguments().first()) + usage};
  }
  // Tested before version, so "-h -v" gives the help.
  if (parser.isSet(help))
    return {CommandLine::Action::kHelp, usage + KeysText(in_force ? in_force() : DefaultBindings())};
  if (parser.isSet(version)) {
    return {CommandLine::Action::kVersion, QStringLiteral("chompo ") + QStringLiteral(CHOMPO_VERSION) + u'\n'};
  }
  CommandLine run;
  run.clock = parser.isSet(clock);
  return run;
}

// Help and version count as success, like an ordinary run.
int ExitStatus(CommandLine::Action action) { return action == CommandLine::Action::kError ? 2 : 0; }

}  // namespace chompo
