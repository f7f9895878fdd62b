// Chompo Simulator: a pocket LCD maze game that doubles as a clock.
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "commandline.h"
#include "controls.h"
#include "platformstart.h"
#include "program.h"
#include "system.h"
#include "userstore.h"
#include "widgetstyle.h"
#include "windowsystem.h"

int main(int argc, char** argv) {
  // A Windows program without a console window of its own still answers --help and --version in the one it
  // was started from.
  chompo::UseParentConsole();
  chompo::StartWith start = chompo::StartWith::kSplash;
  {
    // The command line first, on a core application: --help on a machine without a display must still answer.
    QCoreApplication core(argc, argv);
    // --help lists the player's own keys: the store read, never written.
    const chompo::CommandLine line = chompo::ParseCommandLine(QCoreApplication::arguments(), [] {
      chompo::Bindings bindings;
      // No store, no rebindings: and opening one would make it, which only a start of the program does.
      const std::unique_ptr<chompo::SettingsStore> store = chompo::ExistingUserStore();
      if (!store) return bindings;
      for (const std::string& said : chompo::RestoreBindings(*store, &bindings))
        std::fprintf(stderr, "Chompo Simulator: settings: %s\n", said.c_str());
      return bindings;
    });
    if (line.action != chompo::CommandLine::Action::kRun) {
      std::fputs(line.text.toLocal8Bit().constData(),
                 line.action == chompo::CommandLine::Action::kError ? stderr : stdout);
      return chompo::ExitStatus(line.action);
    }
    if (line.clock) start = chompo::StartWith::kClock;
  }

  // No display is a line and status 1, not the toolkit's abort.
  chompo::BeginPlatformStart(argc, argv);
  chompo::PreferXWayland();
  QApplication application(argc, argv);
  chompo::EndPlatformStart();
  QApplication::setApplicationName(QStringLiteral("Chompo Simulator"));
  // The desktop entry's name: task bars group the windows under its icon and name.
  QGuiApplication::setDesktopFileName(QStringLiteral(CHOMPO_APP_ID));
  // From its own PNG sizes, each read by the PNG reader alone: an icon theme's lookup or a guessed format would
  // load the SVG icon engine and image plug-in, and the SVG library with them, before the splash is painted.
  QIcon icon;
  for (const char* size : {"48", "128", "256"}) {
    icon.addPixmap(chompo::LoadPicture(QStringLiteral(":/icon/%1.png").arg(QLatin1String(size))));
  }
  QApplication::setWindowIcon(icon);
  chompo::Program program;
  if (!program.Start(start)) return 1;
  return QApplication::exec();
}
