// The settings window: a control for each row of the view settings and a button for each action's key and
// controller button, all read from their one table.
#include "settingswindow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "controls.h"

namespace chompo {

namespace {

// Before the window system has told the frame: room for a title bar and thin borders.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

bool IsToggle(const ViewSettingRow& row) {
  return row.values.steps.empty() && row.values.low == 0 && row.values.high == 1;
}

// Every value of a setting that is not a toggle, low to high.
std::vector<int> ValuesOf(const ViewSettingRow& row) {
  if (!row.values.steps.empty()) return {row.values.steps.begin(), row.values.steps.end()};
  std::vector<int> values;
  for (int v = row.values.low; v <= row.values.high; ++v) values.push_back(v);
  return values;
}

QString ValueWords(const ViewSettingRow& row, int value) {
  if (IsToggle(row)) return value ? QStringLiteral("on") : QStringLiteral("off");
  if (!row.values.steps.empty()) return QString::number(value) + QString::fromLatin1(row.unit);
  if (value == 0) return QStringLiteral("off");
  return QStringLiteral("%1 of %2").arg(value).arg(row.values.high);
}

QString Capitalised(const char* words) {
  QString text = QString::fromLatin1(words);
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// The inputs of a source bound to the action now, in a user's words, each named once; empty for none.
QString InputWords(const Bindings& bindings, Action action, Source source) {
  QStringList words;
  auto add = [&words](const std::string& said) {
    const QString word = QString::fromStdString(said);
    if (!word.isEmpty() && !words.contains(word)) words << word;
  };
  if (source == Source::kPadButton) {
    for (const Binding* row : bindings.InputsOf(action, Source::kPadButton)) add(PadWords(row->input.code));
  } else {
    for (Source keys : {Source::kKey, Source::kMenuKey}) {
      for (const Binding* row : bindings.InputsOf(action, keys)) add(KeyWords(KeyAndModifiers(row->input)));
    }
  }
  return words.join(QStringLiteral(", "));
}

// What an input's button says while it waits for the new one.
QString ListeningWords(Source source) {
  return source == Source::kPadButton ? QStringLiteral("Press a button") : QStringLiteral("Press a key");
}

bool IsModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
      return true;
    default:
      return false;
  }
}

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

QRect SettingsPlacement(const QRect& area, QSize wanted, const QMargins& frame) {
  // A frame larger than the area leaves no room at all, never less.
  const QSize room =
      QSize(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom())
          .expandedTo(QSize(0, 0));
  QRect client(QPoint(0, 0), wanted.boundedTo(room));
  client.moveCenter(area.center());
  const QRect inside = area.marginsRemoved(frame);
  // The top-left edge wins where the two cannot both hold.
  client.moveLeft(std::max(inside.left(), std::min(client.left(), inside.right() + 1 - client.width())));
  client.moveTop(std::max(inside.top(), std::min(client.top(), inside.bottom() + 1 - client.height())));
  return client;
}

SettingsWindow::SettingsWindow(ViewSettings& view, Bindings& bindings, SettingsStore& store,
                               const QWidget& device, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      view_(view),
      bindings_(bindings),
      store_(store),
      device_(device) {
  setWindowTitle(QStringLiteral("Chompo Simulator settings"));
  setObjectName(QStringLiteral("Settings"));
  setAttribute(Qt::WA_QuitOnClose, false);
  setModal(false);
  // A key on the device shows here at once.
  view_.SetWatcher([this](ViewSetting, int) { ShowSettings(); });
}

SettingsWindow::~SettingsWindow() {
  view_.SetWatcher(nullptr);
}

void SettingsWindow::Build() {
  if (built_) return;
  built_ = true;
  // The controls take their first values as they are made: none of them the player's.
  showing_ = true;
  auto* content = new QWidget;
  auto* panes = new QHBoxLayout(content);
  panes->setSpacing(24);

  // The left pane: the view settings, then the game's own inputs; the right one: the program's commands.
  auto* left = new QGridLayout;
  auto* right = new QGridLayout;
  for (QGridLayout* grid : {left, right}) {
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(10);
    grid->setAlignment(Qt::AlignTop);
    panes->addLayout(grid);
  }
  int line = 0;
  left->addWidget(Heading(QStringLiteral("How the device is shown and heard"), content), line++, 0, 1, 3);
  for (const ViewSettingRow& row : ViewSettings::kRows) {
    AddSetting(row, left, content, line);
    line += 2;
  }
  left->setRowMinimumHeight(line++, 10);

  auto add_inputs = [&](QGridLayout* grid, int& at, bool game) {
    const QString heading = game ? QStringLiteral("The game's keys and buttons")
                                 : QStringLiteral("The program's keys and buttons");
    grid->addWidget(Heading(heading, content), at++, 0, 1, 3);
    if (game) {
      const QString hint =
          QStringLiteral("Press one, then the new key or controller button;\nEsc keeps the old one.");
      grid->addWidget(new QLabel(hint, content), at++, 0, 1, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("Key"), content), at, 1);
    grid->addWidget(new QLabel(QStringLiteral("Controller"), content), at++, 2);
    for (const ActionRow& action : kActions) {
      if (IsGameAction(action.action) != game) continue;
      grid->addWidget(new QLabel(Capitalised(action.name), content), at, 0);
      int column = 1;
      for (Source source : {Source::kKey, Source::kPadButton}) {
        // As wide as its words while it waits at least: the pane keeps its width when they show.
        auto* button = new QPushButton(ListeningWords(source), content);
        button->setMinimumWidth(button->sizeHint().width());
        button->setAutoDefault(false);
        button->installEventFilter(this);
        grid->addWidget(button, at, column++);
        inputs_.push_back({action.action, source, button});
      }
      ++at;
    }
  };
  add_inputs(left, line, true);
  int right_line = 0;
  add_inputs(right, right_line, false);
  for (const InputControl& control : inputs_) {
    connect(control.button, &QPushButton::clicked, this,
            [this, &control] { Listen(listening_ == &control ? nullptr : &control); });
  }

  scroll_ = new QScrollArea(this);
  scroll_->setWidget(content);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Its controls take the focus, never the area itself; it scrolls to the one that has it.
  scroll_->setFocusPolicy(Qt::NoFocus);

  said_ = new QLabel(this);
  said_->setObjectName(QStringLiteral("said"));
  said_->setWordWrap(true);
  auto* reset = new QPushButton(QStringLiteral("Reset keys and buttons to defaults"), this);
  reset->setObjectName(QStringLiteral("reset"));
  reset->setAutoDefault(false);
  connect(reset, &QPushButton::clicked, this, [this] {
    Listen(nullptr);
    ResetBindings(store_, &bindings_);
    ShowBindings();
    Say(QStringLiteral("Every key and controller button is back to its default."));
  });
  auto* close_button = new QPushButton(QStringLiteral("Close"), this);
  close_button->setObjectName(QStringLiteral("close"));
  close_button->setAutoDefault(false);
  connect(close_button, &QPushButton::clicked, this, &QDialog::close);

  auto* outer = new QVBoxLayout(this);
  outer->addWidget(scroll_, 1);
  outer->addWidget(said_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(close_button);
  outer->addLayout(buttons);

  showing_ = false;
  ShowSettings();
  ShowBindings();
}

void SettingsWindow::AddSetting(const ViewSettingRow& row, QGridLayout* grid, QWidget* content, int line) {
  SettingControl control{row.setting};
  const QString label = QString::fromLatin1(row.label);
  if (IsToggle(row)) {
    control.toggle = new QCheckBox(label, content);
    grid->addWidget(control.toggle, line, 0, 1, 3);
    connect(control.toggle, &QCheckBox::toggled, this,
            [this, setting = row.setting](bool on) { Chosen(setting, on ? 1 : 0); });
  } else {
    auto* name = new QLabel(label, content);
    control.choice = new QComboBox(content);
    for (int value : ValuesOf(row)) control.choice->addItem(ValueWords(row, value), value);
    name->setBuddy(control.choice);
    grid->addWidget(name, line, 0);
    grid->addWidget(control.choice, line, 1, 1, 2, Qt::AlignLeft);
    connect(control.choice, &QComboBox::currentIndexChanged, this,
            [this, setting = row.setting, combo = control.choice](int index) {
              if (index >= 0) Chosen(setting, combo->itemData(index).toInt());
            });
  }
  control.note = new QLabel(content);
  control.note->setWordWrap(true);
  control.note->hide();
  grid->addWidget(control.note, line + 1, 0, 1, 3);
  settings_.push_back(control);
}

void SettingsWindow::ShowSettings() {
  if (!built_) return;
  showing_ = true;
  for (const SettingControl& control : settings_) {
    const ViewSettingRow& row = ViewSettings::kRows[static_cast<int>(control.setting)];
    const int now = view_.Value(control.setting);
    QStringList refused;
    QString name = QString::fromLatin1(row.label) + QStringLiteral(": ") + ValueWords(row, now);
    if (control.toggle) {
      control.toggle->setChecked(now == 1);
      const bool free = view_.Allows(control.setting, 1 - now);
      control.toggle->setEnabled(free);
      if (!free) refused << ValueWords(row, 1 - now);
      control.toggle->setAccessibleName(name);
    } else {
      auto* model = static_cast<QStandardItemModel*>(control.choice->model());
      const std::vector<int> values = ValuesOf(row);
      for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const bool free = values[i] == now || view_.Allows(control.setting, values[i]);
        model->item(i)->setEnabled(free);
        if (!free) refused << ValueWords(row, values[i]);
        if (values[i] == now) control.choice->setCurrentIndex(i);
      }
      control.choice->setAccessibleName(name);
    }
    QString note;
    if (!refused.isEmpty() && row.refusal) {
      note = Capitalised(row.refusal);
      if (!control.toggle) note += QStringLiteral(": ") + refused.join(QStringLiteral(", "));
      note += u'.';
    }
    control.note->setText(note);
    control.note->setVisible(!note.isEmpty());
    QWidget* shown = control.toggle ? static_cast<QWidget*>(control.toggle) : control.choice;
    shown->setAccessibleDescription(note);
  }
  showing_ = false;
}

void SettingsWindow::ShowBindings() {
  if (!built_) return;
  for (const InputControl& control : inputs_) {
    const bool pad = control.source == Source::kPadButton;
    const QString action = Capitalised(RowOf(control.action).name);
    QString words = InputWords(bindings_, control.action, control.source);
    if (words.isEmpty()) words = QStringLiteral("none");
    const QString kind = pad ? QStringLiteral("controller button") : QStringLiteral("key");
    if (listening_ == &control) {
      control.button->setText(ListeningWords(control.source));
      control.button->setAccessibleName(action + u' ' + kind + QStringLiteral(": press the new ") +
                                        (pad ? QStringLiteral("button") : QStringLiteral("key")) +
                                        QStringLiteral(", Esc keeps ") + words);
    } else {
      control.button->setText(words);
      control.button->setAccessibleName(action + u' ' + kind + QStringLiteral(": ") + words);
    }
  }
}

void SettingsWindow::Chosen(ViewSetting setting, int value) {
  if (showing_) return;
  view_.Set(setting, value);
  // A value the window system took back shows as it is.
  ShowSettings();
}

void SettingsWindow::Listen(const InputControl* control) {
  listening_ = control;
  // Pressed by a screen reader's action, the button may not have the keyboard yet: the new key goes to it.
  if (control && !control->button->hasFocus()) control->button->setFocus(Qt::OtherFocusReason);
  ShowBindings();
}

void SettingsWindow::Bind(Action action, Source source, int code) {
  const InputControl* control = listening_;
  listening_ = nullptr;
  const std::string refused = RebindAndStore(store_, &bindings_, action, source, code);
  ShowBindings();
  const QString name = Capitalised(RowOf(action).name);
  if (refused.empty()) {
    Say(name + QStringLiteral(" is now on ") + InputWords(bindings_, action, source) + u'.');
  } else {
    Say(QString::fromStdString(refused));
  }
  // The reader hears the outcome on the control it is on.
  if (control) control->button->setAccessibleDescription(said_->text());
}

void SettingsWindow::Say(const QString& words) {
  said_->setText(words);
  said_->setAccessibleName(words);
  QAccessibleEvent changed(said_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

QString SettingsWindow::Said() const {
  return said_ ? said_->text() : QString();
}

bool SettingsWindow::PadButtonPressed(int button) {
  if (!listening_ || listening_->source != Source::kPadButton) return false;
  Bind(listening_->action, Source::kPadButton, button);
  return true;
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!listening_ || watched != listening_->button) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    // Gone elsewhere: the old input stays.
    Listen(nullptr);
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (IsModifierKey(key->key())) return true;
  const Qt::KeyboardModifiers modifiers =
      key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    Listen(nullptr);
    Say(QStringLiteral("Nothing changed."));
    return true;
  }
  // Tab too, and every key a dialog would take: what the player presses now is the new key.
  if (listening_->source == Source::kKey) {
    Bind(listening_->action, Source::kKey, key->key() | static_cast<int>(modifiers));
  }
  return true;
}

void SettingsWindow::Place() {
  QRect area = screen_area_;
  if (!area.isValid()) {
    const QScreen* screen = device_.screen() ? device_.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = screen->availableGeometry();
  }
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (frame.isNull()) frame = kFrameAllowance;
  // All of the content when there is room for it: the scroll area alone would ask for a small part. Measured
  // in the style and fonts it is shown in.
  ensurePolished();
  QWidget* content = scroll_->widget();
  // Its inner grids keep what they measured before the buttons had their words, until the whole is redone.
  content->layout()->invalidate();
  content->layout()->activate();
  const QSize around = sizeHint() - scroll_->sizeHint();
  const QSize wanted = around + content->sizeHint() +
                       QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_), 0);
  setGeometry(SettingsPlacement(area, wanted, frame));
}

void SettingsWindow::ShowInFront() {
  Build();
  ShowSettings();
  ShowBindings();
  Place();
  show();
  raise();
  activateWindow();
}

}  // namespace chompo
