// What the device window tells assistive technology: the read-out as text, and AMA, PRO and TIME as buttons.
#pragma once

#include <QAccessibleWidget>
#include <QString>

#include "facade.h"
#include "notices.h"

namespace chompo {

class DeviceWindow;

// The read-out in words, as a screen reader should say it: "Amateur, score 1230, 2 spare lives",
// "Level 3", "Time 9:41:30 PM", "Bonus 400", with ", game over" while the OVER sign is lit.
QString DescribeReadOut();
// Told each screen the game shows, so the read-out knows what a screen that keeps the read-out (a life lost, a
// cleared board, game over) shows.
void ReadOutTold(Schermata screen);

// The device window's accessible interface: a read-out text and three named buttons as its children.
class DeviceAccessible final : public QAccessibleWidget {
 public:
  explicit DeviceAccessible(DeviceWindow* window);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;

  // The first of the children; the read-out.
  static constexpr int kReadOutChild = 0;

  // Tells assistive technology when the read-out says something else; cheap when none listens.
  static void ReadOutChanged(DeviceWindow* window);
  // Drops what was made for a window that goes.
  static void Forget(const DeviceWindow* window);
  // Makes Qt ask for this interface for every device window; the program does it before it makes one.
  static void Install();

 private:
  DeviceWindow* Window() const;
};

}  // namespace chompo
