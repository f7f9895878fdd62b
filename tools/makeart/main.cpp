// makeart: the command line of the picture generator; each command makes one group of generated files.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "makeart.h"

namespace {

int Usage() {
  std::fputs(
      "usage:\n"
      "  makeart bitmap SOURCE.txt OUT.png OUT@2x.png\n"
      "  makeart glyphs OUTDIR\n"
      "  makeart picture SOURCE.svg WIDTH HEIGHT OUT.jpg OUT@2x.jpg\n"
      "  makeart device device.svg outline.txt OUTDIR\n"
      "  makeart outline outline.txt outline.bin\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A build machine has no display; fonts and SVG rendering only need the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Nor a session: a private runtime folder keeps Qt from warning on every run of the build.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/chompo-makeart";
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return Usage();
  const QString& command = args[0];
  if (command == "bitmap" && args.size() == 4) return makeart::MakeBitmap(args[1], args[2], args[3]);
  if (command == "glyphs" && args.size() == 2) return makeart::MakeGlyphs(args[1]);
  if (command == "picture" && args.size() == 6) {
    bool okW = false, okH = false;
    const int w = args[2].toInt(&okW), h = args[3].toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0) return Usage();
    return makeart::MakePicture(args[1], w, h, args[4], args[5]);
  }
  if (command == "device" && args.size() == 4) return makeart::MakeDevice(args[1], args[2], args[3]);
  if (command == "outline" && args.size() == 3) return makeart::MakeOutline(args[1], args[2]);
  return Usage();
}
