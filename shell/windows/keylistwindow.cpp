// The key window: the key list in two columns, white on the program's black.
#include "keylistwindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "widgetstyle.h"
#include "windowsystem.h"

namespace chompo {

KeyListWindow::KeyListWindow(const Bindings& bindings, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      bindings_(bindings) {
  setWindowTitle(QStringLiteral("Chompo Simulator keys"));
  setObjectName(QStringLiteral("KeyList"));
  setAttribute(Qt::WA_QuitOnClose, false);
  SetColour(this, QPalette::Window, Qt::black);
  setAutoFillBackground(true);
}

void KeyListWindow::Build() {
  if (built_) return;
  built_ = true;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 10, 12, 12);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(3);
  const QColor white(255, 255, 255);
  const QColor silver(192, 192, 192);
  int line = 0;
  auto add = [&](const QString& text, int column, int span, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, this);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    SetColour(label, QPalette::WindowText, colour);
    grid->addWidget(label, line, column, 1, span, Qt::AlignLeft | Qt::AlignTop);
    return label;
  };
  for (const KeyListLine& row : bindings_.KeyList()) {
    const QString what = QString::fromStdString(row.what);
    if (row.kind == KeyListLine::Kind::kHeading) {
      // A heading: a gap above all but the first.
      if (line > 0) grid->setRowMinimumHeight(line++, 6);
      add(what, 0, 2, PixelFont(12, true), white);
    } else if (row.kind == KeyListLine::Kind::kNote) {
      add(what, 0, 2, PixelFont(11, false), silver);
    } else {
      add(QString::fromStdString(row.keys), 0, 1, PixelFont(11, true), white);
      // Its lines as the table breaks them, for --help: short enough for the window too.
      add(what, 1, 1, PixelFont(11, false), silver);
    }
    ++line;
  }
  setFixedSize(sizeHint());
  CentreOnPrimaryScreen(*this);
}

void KeyListWindow::BindingsChanged() {
  if (!built_) return;  // made from the table in force when it is first shown
  const bool shown = isVisible();
  const QPoint at = pos();
  qDeleteAll(findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
  delete layout();
  built_ = false;
  Build();
  if (shown) move(at);
}

void KeyListWindow::ShowInFront() {
  Build();
  show();
  raise();
  activateWindow();
}

void KeyListWindow::keyPressEvent(QKeyEvent* event) {
  // Gone again with the key that brought it, or Esc, as a dialog goes.
  bool bringing = false;
  for (const Binding* row : bindings_.InputsOf(Action::kKeyList, Source::kKey)) {
    bringing = bringing || row->input.code == event->key();
  }
  if (event->key() == Qt::Key_Escape || bringing) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace chompo
