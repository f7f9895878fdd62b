// The device window for assistive technology: the read-out spoken as text, the three blue buttons pressable.
#include "deviceaccessible.h"

#include <QAccessibleActionInterface>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "devicewindow.h"
#include "linklabel.h"
#include "game.h"

namespace chompo {

namespace {

// Told by the game: the screen it last named, and the layout the read-out shows for it. A life lost, a cleared
// board and game over leave the read-out as it was, so they keep the layout before them.
struct ToldScreens {
  Schermata told = Schermata::Accensione;
  Schermata layout = Schermata::Accensione;
};
ToldScreens& ScreensTold() {
  static ToldScreens told;
  return told;
}

bool KeepsTheReadOut(Schermata screen) {
  return screen == Schermata::VitaPersa || screen == Schermata::FineLivello || screen == Schermata::Over;
}

// A game put back from a suspended one was not told its screens: the read-out is as the game's state has it,
// a screen that keeps the read-out showing play.
bool PutBack() { return ScreensTold().told != G.Lettura; }

Schermata LayoutShown() {
  if (PutBack()) return KeepsTheReadOut(G.Lettura) ? Schermata::Gioco : G.Lettura;
  return ScreensTold().layout;
}

// The bonus a pause shows: the one last given; in a game put back, the eaten ghost's while it is on its way
// back (the bonus doubles once given), the apple's otherwise.
int PauseBonus() {
  if (!PutBack()) return G.ShownBonus;
  return Ritorno_InSospeso() && G.UltimoFantasma != 0 ? G.BonusFantasma / 2 : G.ValoreMela;
}

// A six-digit field's number as the read-out shows it: below zero as 0, above six digits by its first six.
int SixDigits(int value) {
  if (value < 0) return 0;
  while (value > 999999) value /= 10;
  return value;
}

// A bonus as its digits show it: hundreds below 1,000, thousands from there, one digit of either.
int BonusShown(int value) { return value < 1000 ? value / 100 % 10 * 100 : value / 1000 % 10 * 1000; }

QString Bonus(int value) { return QStringLiteral("Bonus %1").arg(BonusShown(value)); }

// The mode letter, a six-digit number and the bars of position 2 (0 for none): the lives, or the spare ones.
QString ModeLine(const char* what, int number, int bars, bool spare) {
  const QString mode = Professionale() ? QStringLiteral("Professional") : QStringLiteral("Amateur");
  QString said = QStringLiteral("%1, %2 %3").arg(mode, QLatin1String(what)).arg(SixDigits(number));
  if (bars > 0) {
    const char* lives = bars == 1 ? "life" : "lives";
    said += spare ? QStringLiteral(", %1 spare %2").arg(bars).arg(QLatin1String(lives))
                  : QStringLiteral(", %1 %2").arg(bars).arg(QLatin1String(lives));
  }
  return said;
}

QString Describe(Schermata layout) {
  switch (layout) {
    case Schermata::Accensione: return QStringLiteral("0");
    case Schermata::Orologio: {
      const TimeOfDay& t = G.ShownTime;
      const bool pm = t.hour > 12;
      return QStringLiteral("Time %1:%2:%3%4")
          .arg(pm ? t.hour - 12 : t.hour)
          .arg(t.minute, 2, 10, QLatin1Char('0'))
          .arg(t.second, 2, 10, QLatin1Char('0'))
          .arg(pm ? QStringLiteral(" PM") : QString());
    }
    case Schermata::Inizio: return ModeLine("high score", Professionale() ? G.HiscoreP : G.HiscoreA, 0, false);
    case Schermata::Livello: return QStringLiteral("Level %1").arg(G.Livello % 100);
    case Schermata::Stato: return ModeLine("score", G.Score, G.Vite, false);
    case Schermata::Bonus: return Bonus(PauseBonus());
    case Schermata::Good:
      // Each tick of the sequence: the word, the blank after it, the count, then the whole bonus.
      if (!G.MostraGood) return QStringLiteral("Good");
      if (G.BonusGood == kPassoBonusGood) return QStringLiteral("blank");
      return Bonus(Form1.TimerProcGood->Enabled() ? G.BonusGood - kPassoBonusGood : kBonusGood);
    default: {
      // Play: the spare lives, one bar fewer than the lives, until the lost life is taken off after its music.
      const bool taken = G.Lettura == Schermata::VitaPersa && !Vita_InPerdita();
      return ModeLine("score", G.Score, taken ? G.Vite : G.Vite - 1, true);
    }
  }
}

// The read-out's description; the buttons' come from the controls' table and the bindings.
constexpr const char* kReadOutElement = "Im_NumPos1";
constexpr const char* kReadOutName = "Read-out";
constexpr const char* kReadOutDescription = "The device's display: score, level, bonus or time";
constexpr int kPartCount = 1 + kBlueButtonCount;

// What a blue button does, and the keys of the device window that press it: "...; key A".
QString ButtonDescription(const Controls& controls, BlueButton button) {
  QString said = QString::fromLatin1(controls.Row(button).description);
  QStringList keys;
  for (const Binding* row : controls.Inputs().InputsOf(ActionOf(button), Source::kKey, true)) {
    if (row->input.places & kOnDevice) keys << QString::fromStdString(row->keys);
  }
  if (!keys.isEmpty()) {
    said += keys.size() == 1 ? QStringLiteral("; key ") : QStringLiteral("; keys ");
    said += keys.join(QStringLiteral(", "));
  }
  return said;
}

// The device's keys, as a screen reader offers them with the window: the key list's first part, the device
// window's, line by line.
QString DeviceDescription(const Bindings& bindings) {
  QString said = QStringLiteral("A pocket maze game and clock.");
  int headings = 0;
  for (const KeyListLine& line : bindings.KeyList()) {
    if (line.kind == KeyListLine::Kind::kHeading && ++headings > 1) break;
    if (line.kind != KeyListLine::Kind::kKeys) continue;
    said += u' ' + QString::fromStdString(line.keys) + QStringLiteral(": ") +
            QString::fromStdString(line.what).replace(u'\n', u' ');
  }
  return said;
}

// One child that is no widget of its own: the read-out (index 0) or a blue button, a rectangle of the face.
class FacePart : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleTextInterface {
 public:
  FacePart(DeviceWindow* window, int index) : window_(window), index_(index) {}

  bool isValid() const override { return window_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_->windowHandle(); }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const Element* e = window_->Face().Find(ReadOut() ? kReadOutElement : Button().element);
    if (!e) return {};
    QRect r = window_->Scaled(e->Bounds());
    // The read-out spans its eight positions.
    if (ReadOut() && G.NumPos[kCifreLettura]) r |= window_->Scaled(G.NumPos[kCifreLettura]->Bounds());
    return QRect(window_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = !window_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface && !ReadOut()) return static_cast<QAccessibleActionInterface*>(this);
    // A screen reader reads a label's words through its text, not its name.
    if (t == QAccessible::TextInterface && ReadOut()) return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  QAccessible::Role role() const override { return ReadOut() ? QAccessible::StaticText : QAccessible::Button; }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return ReadOut() ? DescribeReadOut() : QString::fromLatin1(Button().name);
    if (t == QAccessible::Value && ReadOut()) return DescribeReadOut();
    if (t == QAccessible::Description) {
      if (ReadOut()) return QString::fromLatin1(kReadOutDescription);
      return ButtonDescription(window_->Input(), ButtonIndex());
    }
    return {};
  }

  QStringList actionNames() const override { return ReadOut() ? QStringList() : QStringList{pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& action) override {
    if (action == pressAction() && !ReadOut()) window_->Input().Press(ActionOf(ButtonIndex()));
  }

  // The read-out's words as read-only text, with neither a caret nor a selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString said = DescribeReadOut();
    if (end < 0 || end > said.size()) end = static_cast<int>(said.size());
    start = std::clamp(start, 0, end);
    return said.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(DescribeReadOut().size()); }
  QRect characterRect(int) const override { return rect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  bool ReadOut() const { return index_ == DeviceAccessible::kReadOutChild; }
  BlueButton ButtonIndex() const { return static_cast<BlueButton>(index_ - 1); }
  const BlueButtonRow& Button() const { return window_->Input().Row(ButtonIndex()); }

  DeviceWindow* window_;
  int index_;
};

// What each window has told assistive technology: its registered children, made at the first question, and
// what the read-out said last.
struct Told {
  QAccessible::Id parts[kPartCount] = {};
  QString said;
  bool listening = false;
};
QHash<const DeviceWindow*, Told>& TellingWindows() {
  static QHash<const DeviceWindow*, Told> windows;
  return windows;
}

QAccessible::Id PartId(DeviceWindow* window, int index) {
  Told& told = TellingWindows()[window];
  if (told.parts[0] == 0) {
    for (int i = 0; i < kPartCount; ++i) {
      told.parts[i] = QAccessible::registerAccessibleInterface(new FacePart(window, i));
    }
  }
  return told.parts[index];
}

// A link of the splash: named by its text, pressed as a click on it.
class LinkAccessible final : public QAccessibleWidget {
 public:
  explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {
    addControllingSignal(QStringLiteral("linkActivated(QString)"));
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<LinkLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<LinkLabel*>(widget())->Activate();
  }
};

// The program's own top-level windows say what they are: the device a frame, the others dialogs.
constexpr const char* kDialogClasses[] = {"chompo::SplashWindow", "chompo::AboutWindow", "chompo::KeyListWindow",
                                          "chompo::TextViewer"};

QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (class_name == QLatin1String("chompo::DeviceWindow")) {
    return new DeviceAccessible(static_cast<DeviceWindow*>(object));
  }
  if (class_name == QLatin1String("chompo::LinkLabel")) return new LinkAccessible(static_cast<LinkLabel*>(object));
  for (const char* name : kDialogClasses) {
    if (class_name == QLatin1String(name)) return new QAccessibleWidget(widget, QAccessible::Dialog);
  }
  return nullptr;
}

}  // namespace

QString DescribeReadOut() {
  if (!G.NumPos[1]) return {};
  QString said = Describe(LayoutShown());
  // The OVER sign stays lit over the clock too, until the next game starts.
  if (Form1.Im_Over && Form1.Im_Over->Visible()) said += QStringLiteral(", game over");
  return said;
}

void ReadOutTold(Schermata screen) {
  ToldScreens& told = ScreensTold();
  told.told = screen;
  if (!KeepsTheReadOut(screen)) told.layout = screen;
}

DeviceAccessible::DeviceAccessible(DeviceWindow* window) : QAccessibleWidget(window, QAccessible::Window) {
  // Made when assistive technology first asks for the window: from then on the read-out's changes are told,
  // and what is made for the window goes with it.
  Told& told = TellingWindows()[window];
  if (told.listening) return;
  told.listening = true;
  QObject::connect(window, &DeviceWindow::FaceChanged, window, [window] { ReadOutChanged(window); });
  QObject::connect(window, &QObject::destroyed, [window] { Forget(window); });
}

DeviceWindow* DeviceAccessible::Window() const { return static_cast<DeviceWindow*>(widget()); }

int DeviceAccessible::childCount() const { return kPartCount; }

QAccessibleInterface* DeviceAccessible::child(int index) const {
  if (index < 0 || index >= kPartCount) return nullptr;
  return QAccessible::accessibleInterface(PartId(Window(), index));
}

int DeviceAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < kPartCount; ++i) {
    if (QAccessible::accessibleInterface(PartId(Window(), i)) == child) return i;
  }
  return -1;
}

QAccessibleInterface* DeviceAccessible::childAt(int x, int y) const {
  for (int i = 0; i < kPartCount; ++i) {
    QAccessibleInterface* part = child(i);
    if (part->rect().contains(x, y)) return part;
  }
  return nullptr;
}

QString DeviceAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return QStringLiteral("Chompo Simulator");
  if (t == QAccessible::Description) return DeviceDescription(Window()->Input().Inputs());
  return QAccessibleWidget::text(t);
}

void DeviceAccessible::ReadOutChanged(DeviceWindow* window) {
  if (!QAccessible::isActive()) return;
  const QString said = DescribeReadOut();
  const QAccessible::Id id = PartId(window, kReadOutChild);
  Told& told = TellingWindows()[window];
  if (told.said == said) return;
  const QString before = std::exchange(told.said, said);
  QAccessibleInterface* read_out = QAccessible::accessibleInterface(id);
  QAccessibleEvent name_changed(read_out, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&name_changed);
  // The same change as text, for readers that follow a label's text; sent only to those that listen for it.
  QAccessibleTextUpdateEvent text_changed(read_out, 0, before, said);
  QAccessible::updateAccessibility(&text_changed);
}

void DeviceAccessible::Forget(const DeviceWindow* window) {
  auto it = TellingWindows().find(window);
  if (it == TellingWindows().end()) return;
  for (QAccessible::Id id : it->parts) {
    if (id) QAccessible::deleteAccessibleInterface(id);
  }
  TellingWindows().erase(it);
}

void DeviceAccessible::Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&Factory);
}

}  // namespace chompo
