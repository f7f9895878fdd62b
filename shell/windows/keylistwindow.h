// The key window: every key and controller button the program answers, read from the one key table.
#pragma once

#include <QWidget>

namespace chompo {

class KeyListWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit KeyListWindow(QWidget* parent = nullptr);

  // Shows it, not modal, in front; made at the first showing.
  void ShowInFront();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  bool built_ = false;
};

}  // namespace chompo
