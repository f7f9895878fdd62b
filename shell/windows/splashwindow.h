// The splash window: the program's name, its contact links, the Play button, and the menu the device uses.
#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace chompo {

class AboutWindow;

class SplashWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kEmail = "chompo@tarvex.invalid";
  static constexpr const char* kWebPage = "https://tarvex.invalid/chompo";

  explicit SplashWindow(QWidget* parent = nullptr);

  void SetAbout(AboutWindow* about) { about_ = about; }
  // The window the text files open over, and whose life they share; the splash itself when not set.
  void SetTextOwner(QWidget* owner) { text_owner_ = owner; }
  // What Play does, once, before the splash goes for good: bring the device onto the screen.
  void SetPlay(std::function<void()> play) { play_ = std::move(play); }
  QMenu* Menu() const { return PM_Menu; }
  // Shown centred on the screen, in front.
  void ShowCentred();
  bool Played() const { return played_; }
  // Run once, from the event loop, after the first paint has reached the screen: for work the user need not
  // wait for before seeing the window.
  void SetAfterFirstPaint(std::function<void()> action) { after_first_paint_ = std::move(action); }
  // Where the window's keys go first: true when taken. Without a handler the window takes none.
  void SetKeyHandler(std::function<bool(int key, Qt::KeyboardModifiers modifiers, bool repeat)> handler) {
    key_handler_ = std::move(handler);
  }

  void Puls_PlayClick();
  void La_EmailClick();
  void La_URLClick();
  void PM_1AboutClick();
  void PM_3ReadmeClick();
  void PM_4WhatsnewClick();
  void PM_8ExitClick();

  QPushButton* Puls_Play = nullptr;
  QMenu* PM_Menu = nullptr;
  QAction* PM_1About = nullptr;
  QAction* PM_3Readme = nullptr;
  QAction* PM_4Whatsnew = nullptr;
  QAction* PM_6Manual = nullptr;
  QAction* PM_8Exit = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenu();
  // On Wayland: a title bar of our own above the client area, since Qt's would add buttons and cut the caption.
  void AddOwnTitleBar();

  int title_height_ = 0;  // of our own title bar; 0 where the window system draws it
  AboutWindow* about_ = nullptr;
  QWidget* text_owner_ = nullptr;
  std::function<void()> play_;
  bool played_ = false;
  std::function<void()> after_first_paint_;
  std::function<bool(int, Qt::KeyboardModifiers, bool)> key_handler_;
};

}  // namespace chompo
