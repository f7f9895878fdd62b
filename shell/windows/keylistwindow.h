// The key window: every key and controller button the program answers, read from the bindings.
#pragma once

#include <QWidget>

#include "bindings.h"

namespace chompo {

class KeyListWindow final : public QWidget {
  Q_OBJECT

 public:
  // bindings: the table it lists, as they are when it is first shown.
  explicit KeyListWindow(const Bindings& bindings = DefaultBindings(), QWidget* parent = nullptr);

  // Shows it, not modal, in front; made at the first showing.
  void ShowInFront();
  // The table has changed: its lines are made anew, where the window is if it is showing.
  void BindingsChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  const Bindings& bindings_;
  bool built_ = false;
};

}  // namespace chompo
