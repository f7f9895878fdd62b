// The Qt host: the error box and the end of the program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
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

}  // namespace
}  // namespace chompo
