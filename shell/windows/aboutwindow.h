// The About window: a photograph and a short profile of the people behind the program.
#pragma once

#include <QWidget>
#include <functional>

namespace chompo {

class AboutWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);

  // Shows it, not modal; if it is already shown, only brings it to the front.
  void ShowInFront();
  // Where the window's keys go first: true when taken. Without a handler the window takes none.
  void SetKeyHandler(std::function<bool(int key, Qt::KeyboardModifiers modifiers, bool repeat)> handler) {
    key_handler_ = std::move(handler);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The photograph and the profile, made when first shown: nothing of them is needed before.
  void Build();
  bool built_ = false;
  std::function<bool(int, Qt::KeyboardModifiers, bool)> key_handler_;
};

}  // namespace chompo
