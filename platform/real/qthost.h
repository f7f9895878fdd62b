// The host on Qt: the local clock, the random generator, the error box and the end of the program.
#pragma once

#include "facade.h"

class QWidget;

namespace chompo {

class QtHost final : public Host {
 public:
  TimeOfDay Now() override;
  void Randomize() override;
  int Random(int range) override { return random_.Next(range); }
  void ShowError(const char* text) override;
  void Terminate() override;

  // The window the error box is modal to; nullptr: the application.
  void SetDialogParent(QWidget* parent) { dialog_parent_ = parent; }
  // True once Terminate has been asked; a caller about to run a modal loop of its own before the main one
  // should check it, since that loop would take the queued exit.
  bool TerminateRequested() const { return terminate_requested_; }

 private:
  RandomSource random_;
  QWidget* dialog_parent_ = nullptr;
  bool terminate_requested_ = false;
};

}  // namespace chompo
