// The machine's own timer precision, for the figure of the program to be read against: a bare frameless window
// repainted all over 60 times a second, with two precise timers at the ghost step's and the power beat's
// intervals. Prints the 99th percentile of |interval - nominal| over the given number of seconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Window final : public QWidget {
 public:
  Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setFixedSize(368, 576); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(frame_++ % 256, 0, 0)); }

 private:
  int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  Window window;
  window.show();

  QTimer repaint;
  repaint.setTimerType(Qt::PreciseTimer);
  QObject::connect(&repaint, &QTimer::timeout, &window, [&] { window.update(); });
  repaint.start(16);

  QElapsedTimer clock;
  clock.start();
  std::vector<double> deviations;
  auto watch = [&](int interval) {
    auto* timer = new QTimer(&window);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [&deviations, &clock, interval, last = qint64(-1)]() mutable {
      const qint64 now = clock.nsecsElapsed();
      if (last >= 0) deviations.push_back(std::fabs((now - last) / 1e6 - interval));
      last = now;
    });
    timer->start(interval);
  };
  watch(710);
  watch(250);
  QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
  QApplication::exec();

  std::sort(deviations.begin(), deviations.end());
  const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(deviations.size())));
  std::printf("%.2f %zu\n", deviations.empty() ? NAN : deviations[std::max<size_t>(rank, 1) - 1], deviations.size());
  return 0;
}
