// The settings window: every view setting, changed in place as its key changes it, and every action's key and
// controller button, each changed by pressing the new one.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QRect>
#include <optional>
#include <vector>

#include "bindings.h"
#include "facade.h"
#include "viewsettings.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace chompo {

// Where a window that would like wanted goes in the free area of a screen: centred, its frame inside the
// area, as large as it likes or as the area allows.
QRect SettingsPlacement(const QRect& area, QSize wanted, const QMargins& frame);

class SettingsWindow final : public QDialog {
  Q_OBJECT

 public:
  // view: the settings the device's keys change too; bindings: the table the controls read, changed and kept
  // in store as the player's own; device: whose screen the window is placed on.
  SettingsWindow(ViewSettings& view, Bindings& bindings, SettingsStore& store, const QWidget& device,
                 QWidget* parent = nullptr);
  ~SettingsWindow() override;

  // Shows it, not modal, in front and wholly on the device's screen; made at the first showing.
  void ShowInFront();
  // The free area it is placed in; by default (an invalid one) that of the device's screen. For tests.
  void SetScreenArea(const QRect& area) { screen_area_ = area; }
  // A controller's button pressed: true when the window was waiting for one and took it.
  bool PadButtonPressed(int button);
  // What the window last said of a change of the bindings: done, or why not.
  QString Said() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct SettingControl {
    ViewSetting setting;
    QCheckBox* toggle = nullptr;  // for a setting that is off or on
    QComboBox* choice = nullptr;  // for one of several values
    QLabel* note = nullptr;       // the values the screen refuses, and why
  };
  struct InputControl {
    Action action;
    Source source;
    QPushButton* button;
  };

  void Build();
  void AddSetting(const ViewSettingRow& row, QGridLayout* grid, QWidget* content, int line);
  // Shows every setting as it is now, and what the screen allows.
  void ShowSettings();
  void ShowBindings();
  // The player changed a setting in the window.
  void Chosen(ViewSetting setting, int value);
  // Starts or ends waiting for the input that the control binds.
  void Listen(const InputControl* control);
  void Bind(Action action, Source source, int code);
  void Say(const QString& words);
  void Place();

  ViewSettings& view_;
  Bindings& bindings_;
  SettingsStore& store_;
  const QWidget& device_;
  QRect screen_area_;
  bool built_ = false;
  bool showing_ = false;  // while the controls are set from the settings: no change of theirs is the player's
  std::vector<SettingControl> settings_;
  std::vector<InputControl> inputs_;
  const InputControl* listening_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* said_ = nullptr;
};

}  // namespace chompo
