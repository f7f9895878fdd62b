// A label that acts as a link: a left click on it, or assistive technology's press, runs its action.
#pragma once

#include "boxlabel.h"
#include <QMouseEvent>
#include <functional>
#include <utility>

namespace chompo {

class LinkLabel final : public BoxLabel {
  Q_OBJECT

 public:
  // Underlined, in its box as a BoxLabel.
  LinkLabel(const QString& text, QWidget* parent, QRect box, int pixels, std::function<void()> on_click)
      : BoxLabel(text, parent, box, pixels, false, true), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
  }
  void Activate() {
    if (on_click_) on_click_();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Activate();
  }

 private:
  std::function<void()> on_click_;
};

}  // namespace chompo
