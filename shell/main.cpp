// Chompo Simulator: a pocket LCD maze game that doubles as a clock.
#include <QApplication>

#include "program.h"

int main(int argc, char** argv) {
  chompo::PreferXWayland();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Chompo Simulator"));
  chompo::Program program;
  if (!program.Start()) return 1;
  return QApplication::exec();
}
