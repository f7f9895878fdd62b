// The Qt host: the error box and the end of the program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <QTimer>

#include "qthost.h"

namespace chompo {
namespace {

TEST(QtHost, ShowErrorIsAModalErrorBoxWithOneOk) {
  QtHost host;
  QObject host_context;  // the check dies with the test
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool modal = false;
  QTimer::singleShot(50, &host_context, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    modal = box->isModal();
    box->button(QMessageBox::Ok)->click();
  });
  QTimer guard;  // never hang the run; dies with the test
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(30000);  // only a hang comes near it, even on a busy machine
  QElapsedTimer shown;
  shown.start();
  host.ShowError("Sound folder is not properly installed. Read instructions then reinstall.");
  EXPECT_GE(shown.elapsed(), 40);  // returned only when confirmed
  EXPECT_EQ(title, QStringLiteral("Error"));
  EXPECT_EQ(text, QStringLiteral("Sound folder is not properly installed. Read instructions then reinstall."));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(modal);
}

TEST(QtHost, TerminateBeforeTheLoopRunsEndsItOnceItStarts) {
  // Start-up asks for the end before exec(): a direct exit() then would be lost and the program would hang.
  QtHost host;
  host.Terminate();
  EXPECT_TRUE(host.TerminateRequested());
  bool timed_out = false;
  QTimer guard;  // a local timer: a pending one would end some later test's loop
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timed_out = true;
    QCoreApplication::exit(1);
  });
  guard.start(30000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(timed_out);
}

TEST(QtHost, NowIsTheLocalTimeOfDay) {
  QtHost host;
  const int before = QTime::currentTime().msecsSinceStartOfDay();
  const TimeOfDay t = host.Now();
  const int after = QTime::currentTime().msecsSinceStartOfDay();
  const int now = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  if (after >= before) {  // not across midnight
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
  }
}

TEST(QtHost, RandomStaysInRange) {
  QtHost host;
  host.Randomize();
  int seen[3] = {};
  for (int i = 0; i < 300; ++i) {
    const int r = host.Random(3);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 3);
    ++seen[r];
  }
  for (int n : seen) EXPECT_GT(n, 50);
  EXPECT_EQ(host.Random(1), 0);
}

// The box sat in a corner of the screen: Qt centred it over its parent, the device parked off the screen
// until Play.
TEST(QtHost, TheErrorBoxIsCentredOverTheProgramsWindowsOrTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    QRect shown;  // a window of the program on the screen; empty: none yet
  };
  const Case cases[] = {
      {"nothing on the screen yet", QRect()},
      {"a window on the screen, away from its centre",
       QRect(screen.center().x() - 100, screen.center().y() - 50, 300, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget parked;  // the device as start-up leaves it: off the screen, not shown
    parked.setGeometry(-400, -3, 368, 576);
    QWidget window;
    if (!c.shown.isEmpty()) {
      window.setGeometry(c.shown);
      window.show();
    }
    QtHost host;
    host.SetDialogParent(&parked);
    QObject context;
    QPoint centre;
    QTimer::singleShot(50, &context, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      centre = box->frameGeometry().center();
      box->button(QMessageBox::Ok)->click();
    });
    QTimer guard;  // never hang the run
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(30000);
    host.ShowError("Sound folder is not properly installed. Read instructions then reinstall.");
    const QPoint expected = c.shown.isEmpty() ? screen.center() : window.frameGeometry().center();
    EXPECT_LE((centre - expected).manhattanLength(), 2) << centre.x() << "," << centre.y();
  }
}

}  // namespace
}  // namespace chompo
