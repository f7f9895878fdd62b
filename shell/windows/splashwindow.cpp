// The splash window: the program's name, its contact links, the Play button, and the menu the device uses.
#include "splashwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <utility>

#include "aboutwindow.h"
#include "boxlabel.h"
#include "linklabel.h"
#include "textviewer.h"
#include "widgetstyle.h"
#include "windowsystem.h"

namespace chompo {

namespace {

QLabel* Text(QWidget* parent, const QString& text, QRect place, int pixels, bool bold, const QColor& colour) {
  auto* label = new BoxLabel(text, parent, place, pixels, bold);
  SetColour(label, QPalette::WindowText, colour);
  return label;
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("About Chompo..."));
  MakeBlackFixedWindow(this, {200, 322});

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Im_Piccina"));
  picture->setGeometry(56, 56, 87, 136);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setPixmap(LoadPicture(QStringLiteral(":/splash/splash.jpg")));
  picture->setAccessibleName(QStringLiteral("The Chompo hand-held, with the logo on a white banner"));

  const QColor white(255, 255, 255);
  Text(this, QStringLiteral("Chompo Simulator"), {19, 16, 161, 13}, 12, true, white)
      ->setObjectName(QStringLiteral("La_Title"));
  Text(this, QStringLiteral("Version 2.01"), {19, 32, 161, 13}, 12, true, white)
      ->setObjectName(QStringLiteral("La_Version"));
  Text(this, QStringLiteral("Released by _Tarvex_"), {19, 200, 161, 13}, 11, false, white)
      ->setObjectName(QStringLiteral("La_Released"));
  Text(this, QStringLiteral("on October 28th, 2000"), {19, 216, 161, 13}, 11, false, white)
      ->setObjectName(QStringLiteral("La_date"));

  const QColor aqua(0, 255, 255);
  auto link = [&](const char* name, const char* text, QRect place, void (SplashWindow::*handler)()) {
    auto* label = new LinkLabel(QString::fromLatin1(text), this, place, 12, [this, handler] { (this->*handler)(); });
    label->setObjectName(QString::fromLatin1(name));
    SetColour(label, QPalette::WindowText, aqua);
  };
  link("La_Email", kEmail, {9, 236, 182, 15}, &SplashWindow::La_EmailClick);
  link("La_URL", kWebPage, {9, 256, 182, 15}, &SplashWindow::La_URLClick);

  Puls_Play = new QPushButton(QStringLiteral("- PLAY -"), this);
  Puls_Play->setObjectName(QStringLiteral("Puls_Play"));
  Puls_Play->setGeometry(67, 280, 65, 25);
  Puls_Play->setFont(PixelFont(11, true, false, "MS Sans Serif"));
  Puls_Play->setCursor(Qt::PointingHandCursor);
  Puls_Play->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  SetColour(Puls_Play, QPalette::Button, Puls_Play->palette().color(QPalette::Light));
  connect(Puls_Play, &QPushButton::clicked, this, &SplashWindow::Puls_PlayClick);

  BuildMenu();
  if (NativeWayland()) AddOwnTitleBar();
}

void SplashWindow::AddOwnTitleBar() {
  title_height_ = 22;
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(width(), height() + title_height_);
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) child->move(child->pos() + QPoint(0, title_height_));
  }
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
  // Our own title bar moves the window as a window system's would.
  if (event->button() == Qt::LeftButton && event->position().y() < title_height_ && windowHandle()) {
    windowHandle()->startSystemMove();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
  if (key_handler_ && key_handler_(event->key(), event->modifiers(), event->isAutoRepeat())) return;
  QWidget::keyPressEvent(event);
}

void SplashWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Window managers that draw a minimise button whatever the hints ask (kwin, openbox) would otherwise hide
  // the only way to Play where there is no task bar: the splash comes straight back.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && !played_) {
    QTimer::singleShot(0, this, [this] {
      if (played_ || !isMinimized()) return;
      setWindowState(windowState() & ~Qt::WindowMinimized);
      show();
      raise();
      activateWindow();
    });
  }
}

void SplashWindow::BuildMenu() {
  PM_Menu = new QMenu(this);
  // The items only: their shortcuts and what they trigger come from the program's bindings.
  auto item = [this](const char* name, const char* caption) {
    QAction* action = PM_Menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcutVisibleInContextMenu(true);
    return action;
  };
  PM_1About = item("PM_1About", "About...");
  PM_Menu->setDefaultAction(PM_1About);
  PM_Menu->addSeparator()->setObjectName(QStringLiteral("PM_2N1"));
  PM_3Readme = item("PM_3Readme", "View 'Readme.txt'");
  PM_4Whatsnew = item("PM_4Whatsnew", "View 'Whatsnew.txt'");
  PM_Menu->addSeparator()->setObjectName(QStringLiteral("PM_5N2"));
  PM_6Manual = item("PM_6Manual", "Open .Maanul.exe'");
  PM_6Manual->setEnabled(false);
  PM_Menu->addSeparator()->setObjectName(QStringLiteral("PM_7N3"));
  PM_8Exit = item("PM_8Exit", "E&xit");
}

void SplashWindow::ShowCentred() {
  CentreOnPrimaryScreen(*this);
  create();  // Qt writes its own hints when it creates the window: ours go over them
  AllowOnlyMoving(*this);
  show();
  raise();
  activateWindow();
}

void SplashWindow::Puls_PlayClick() {
  if (played_) return;
  played_ = true;
  if (play_) play_();
  hide();  // for good: nothing shows the splash again
}

void SplashWindow::La_EmailClick() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kEmail)));
}

void SplashWindow::La_URLClick() {
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebPage)));
}

void SplashWindow::PM_1AboutClick() {
  if (about_) about_->ShowInFront();
}

void SplashWindow::PM_3ReadmeClick() {
  ShowTextFile(QStringLiteral("readme.txt"), text_owner_ ? text_owner_ : this);
}

void SplashWindow::PM_4WhatsnewClick() {
  ShowTextFile(QStringLiteral("whatsnew.txt"), text_owner_ ? text_owner_ : this);
}

void SplashWindow::PM_8ExitClick() {
  // Ends once this handler has returned; nothing is asked and nothing stored.
  QCoreApplication::quit();
}

void SplashWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (title_height_ > 0) {
    QPainter painter(this);
    const QRect bar(0, 0, width(), title_height_);
    painter.fillRect(bar, QColor(0xdc, 0xda, 0xd5));
    painter.fillRect(0, title_height_ - 1, width(), 1, QColor(0x9a, 0x98, 0x94));
    painter.setPen(QColor(0x2e, 0x34, 0x36));
    painter.setFont(PixelFont(12, true));
    painter.drawText(bar, Qt::AlignCenter, windowTitle());
  }
  // The frame is flushed when painting ends; a zero timer runs after that.
  if (after_first_paint_) QTimer::singleShot(0, this, std::exchange(after_first_paint_, nullptr));
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closed any other way than Play: the device would never come, so the program ends rather than linger
  // unseen.
  if (!played_) QCoreApplication::quit();
}

}  // namespace chompo
