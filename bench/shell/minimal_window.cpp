// The floor to compare start-up with: one frameless 368 x 576 Qt window that paints, and nothing else.
// Prints the wall-clock time (ns since the epoch) at the end of its first paint and exits, or with an argument
// stays open that many milliseconds more, for a peak memory taken over a run rather than at the first paint.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class Window final : public QWidget {
 public:
  Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setFixedSize(368, 576); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::black);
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
  int stay_ms = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Window window;
  if (argc > 1) window.stay_ms = std::atoi(argv[1]);
  window.show();
  return QApplication::exec();
}
