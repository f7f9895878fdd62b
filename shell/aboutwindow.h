// The About window: a photograph and a short profile of the people behind the program.
#pragma once

#include <QWidget>

namespace chompo {

class AboutWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);

  // Shows it, not modal; if it is already shown, only brings it to the front.
  void ShowInFront();

 private:
  // The photograph and the profile, made when first shown: nothing of them is needed before.
  void Build();
  bool built_ = false;
};

}  // namespace chompo
