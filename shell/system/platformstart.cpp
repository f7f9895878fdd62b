// Starting the window system, and saying plainly when there is none.
#include "platformstart.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace chompo {

namespace {

struct Held {
  QtMsgType type;
  QByteArray category;
  QString text;
};

QtMessageHandler g_previous = nullptr;
std::vector<Held>* g_held = nullptr;
QByteArray g_requested;  // the platform asked for by -platform or QT_QPA_PLATFORM; empty: the default

QByteArray Described(const char* variable) {
  const QByteArray value = qgetenv(variable);
  return value.isEmpty() ? QByteArray(variable) + " is not set" : QByteArray(variable) + "=\"" + value + '"';
}

// Qt's own text names the platforms there are; a missing plug-in and an unreachable display read alike in it.
QByteArray Explain(const QString& fatal) {
  bool unknown = false;
  for (const Held& held : *g_held) {
    if (held.text.contains(QLatin1String("Could not find the Qt platform plugin"))) unknown = true;
  }
  const QLatin1String marker("Available platform plugins are:");
  QString available;
  if (const qsizetype at = fatal.indexOf(marker); at >= 0) {
    available = fatal.mid(at + marker.size()).trimmed();
    if (available.endsWith(u'.')) available.chop(1);
  }
  if (unknown) {
    return "chompo: there is no window system platform \"" + g_requested +
           "\" (asked for by -platform or QT_QPA_PLATFORM)" +
           (available.isEmpty() ? QByteArray() : "; the platforms here are: " + available.toLocal8Bit());
  }
  QByteArray line = "chompo: no display could be reached to open a window on (";
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    line += "DISPLAY and WAYLAND_DISPLAY are not set";
  } else {
    line += Described("DISPLAY") + ", " + Described("WAYLAND_DISPLAY");
  }
  if (!g_requested.isEmpty()) line += ", platform \"" + g_requested + '"';
  return line +
         "); run it in a desktop session, or choose a platform with -platform NAME or QT_QPA_PLATFORM=NAME";
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Explain(text).constData());
    std::fflush(stderr);
    // The toolkit is half made: nothing of it may run again, no destructor, no handler.
    std::_Exit(1);
  }
  g_held->push_back({type, QByteArray(context.category ? context.category : ""), text});
}

}  // namespace

void BeginPlatformStart(int argc, char** argv) {
  g_requested = qgetenv("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      g_requested = argv[i + 1];
  }
  g_held = new std::vector<Held>;
  g_previous = qInstallMessageHandler(Handler);
}

void EndPlatformStart() {
  if (!g_held) return;
  qInstallMessageHandler(g_previous);
  for (const Held& held : *g_held) {
    const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
    if (g_previous) g_previous(held.type, context, held.text);
  }
  delete g_held;
  g_held = nullptr;
}

}  // namespace chompo
