// Starting the window system, and saying plainly when there is none.
#include "platformstart.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#endif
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

// Qt's Wayland plug-in starts the system's EGL driver in every program, to offer OpenGL: with a software
// renderer that maps LLVM, about 50 MB more at the first paint, and a driver unloaded at exit. Every window
// here is painted by QPainter into shared memory, so the program asks for no buffer integration at all,
// unless the user has chosen one.
constexpr char kBuffersVariable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr char kNoBuffers[] = "none";
bool g_chose_buffers = false;  // kBuffersVariable was set here, not by the user

// The plug-in's two lines on the integration it could not find, which is the one asked for.
bool AboutNoBuffers(const QMessageLogContext& context, const QString& text) {
  return g_chose_buffers && qstrcmp(context.category, "qt.qpa.wayland") == 0 &&
         (text.startsWith(QLatin1String("Failed to load client buffer integration")) ||
          text.startsWith(QLatin1String("Available client buffer integrations")));
}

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
  if (AboutNoBuffers(context, text)) return;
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
#if QT_CONFIG(opengl)
  if (!qEnvironmentVariableIsSet(kBuffersVariable)) {
    qputenv(kBuffersVariable, kNoBuffers);
    g_chose_buffers = true;
  }
#endif
}

void EndPlatformStart() {
  if (!g_held) return;
#if QT_CONFIG(opengl)
  if (g_chose_buffers) {
    // The plug-in reads the choice when first asked about OpenGL: asked now, while what it says is held back.
    // (On X11 the question would load the GL integration, so it is asked on Wayland alone.)
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
      QOpenGLContext::supportsThreadedOpenGL();
    // Not handed on to the programs this one starts.
    qunsetenv(kBuffersVariable);
    g_chose_buffers = false;
  }
#endif
  qInstallMessageHandler(g_previous);
  for (const Held& held : *g_held) {
    const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
    if (g_previous) g_previous(held.type, context, held.text);
  }
  delete g_held;
  g_held = nullptr;
}

}  // namespace chompo
