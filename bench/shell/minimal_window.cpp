// The floors to compare start-up with: one frameless 368 x 576 Qt window that paints, and nothing else; with
// --text, the same window with one line of text in the program's own label font, so that the font library's
// start (fontconfig reading every installed font) is counted in the floor too.
// Prints the wall-clock time (ns since the epoch) at the end of its first paint and exits, or with a number
// stays open that many milliseconds more, for a peak memory taken over a run rather than at the first paint.
// Usage: minimal_window [--text] [STAY_MS]
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "widgetstyle.h"

namespace {

class Window final : public QWidget {
 public:
  Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setFixedSize(368, 576); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (text) {
      // As the splash's title is drawn.
      painter.setPen(Qt::white);
      painter.setFont(chompo::PixelFont(12, true));
      painter.drawText(QRect(0, 16, width(), 13), Qt::AlignCenter, QStringLiteral("Chompo Simulator"));
    }
    if (done_) return;
    done_ = true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    QTimer::singleShot(stay_ms, qApp, [] { QCoreApplication::exit(0); });
  }

 private:
  bool done_ = false;

 public:
  bool text = false;
  int stay_ms = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Window window;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--text") == 0) {
      window.text = true;
    } else {
      window.stay_ms = std::atoi(argv[i]);
    }
  }
  window.show();
  return QApplication::exec();
}
