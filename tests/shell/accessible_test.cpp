// The device window through Qt's accessibility interfaces: the read-out as words, the buttons a screen reader
// presses, and the change events it hears.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <string>
#include <vector>

#include "controls.h"
#include "deviceaccessible.h"
#include "devicewindow.h"
#include "aboutwindow.h"
#include "game.h"
#include "linklabel.h"
#include "splashwindow.h"
#include "suspend.h"
#include "onegame.h"
#include "randomplay.h"
#include "testdevice.h"

namespace chompo {
namespace {

// Converted to std::string so that gtest compares it with plain literals and prints it readably on
// failure.
std::string Said() { return DescribeReadOut().toStdString(); }

// The game's screens to the read-out, as the program passes them.
struct ToReadOut final : Notices {
  void ScreenShown(Schermata screen) override { ReadOutTold(screen); }
  void CuePlayed(Cue) override {}
};
ToReadOut to_read_out;

TestDevice::Options Told(TimeOfDay start = {10, 0, 0, 0}, std::uint32_t seed = 1) {
  TestDevice::Options options;
  options.seed = seed;
  options.start = start;
  options.notices = &to_read_out;
  return options;
}

// The board cleared: the bar on 57, put back, its last item, taken by a step left from 58.
void ClearTheBoard(TestDevice& d) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      for (Element* item : {G.Punti5[r][c], G.Punti10[r][c], G.Stelle[r][c]}) {
        if (item) item->SetVisible(r * 10 + c == 57);
      }
    }
  }
  G.PuntiRimasti = kBarra.weight;
  d.Key(kKeyLeft);
  d.Advance(600);
}

// A ghost put walking on the man's cell with power, the bonus for it as given: eaten.
void EatAGhost(int n, int bonus) {
  G.Pillola = 1;
  G.BonusFantasma = bonus;
  GhostOnTheMan(n);
  Verifica_Collisione();
}

// Every layout the read-out shows, in words, along one game and the clock.
TEST(ReadOutWords, EachLayoutIsSaidAsAPlayerWouldReadIt) {
  TestDevice dev(Told({13, 5, 9, 0}));
  dev.Create();
  G.HiscoreA = 1230;
  struct Step {
    const char* what;
    void (*act)(TestDevice&);
    const char* said;
  };
  const Step steps[] = {
      {"start-up", [](TestDevice&) {}, "0"},
      {"TIME at 13:05:09", [](TestDevice&) { Puls_TimeClick(); }, "Time 1:05:09 PM"},
      {"AMA", [](TestDevice&) { Puls_AmaClick(); }, "Amateur, high score 1230"},
      {"3.5 s later", [](TestDevice& d) { d.Advance(3500); }, "Level 1"},
      {"2 s later", [](TestDevice& d) { d.Advance(2000); }, "Amateur, score 0, 3 lives"},
      {"play", [](TestDevice& d) { d.Advance(2000); }, "Amateur, score 0, 2 spare lives"},
      {"a step left onto the bar", [](TestDevice& d) { d.Key(kKeyLeft); }, "Amateur, score 10, 2 spare lives"},
      {"caught by a ghost",
       [](TestDevice&) {
         G.Fantasmi[1] = {G.OminoX, G.OminoY, true};
         Verifica_Collisione();
       },
       "Amateur, score 10, 2 spare lives"},
      // The next intro's timer runs now, as it does at the start of a game: the score is still the score.
      {"2 s after the catch", [](TestDevice& d) { d.Advance(2000); }, "Amateur, score 10, 2 spare lives"},
      {"the next life's intro", [](TestDevice& d) { d.Advance(1500); }, "Level 1"},
      {"its status screen", [](TestDevice& d) { d.Advance(2000); }, "Amateur, score 10, 2 lives"},
      {"its play", [](TestDevice& d) { d.Advance(2000); }, "Amateur, score 10, 1 spare life"},
      {"the board cleared", ClearTheBoard, "Amateur, score 20, 1 spare life"},
      {"the wait for the next intro", [](TestDevice& d) { d.Advance(1499); }, "Amateur, score 20, 1 spare life"},
      {"level 2", [](TestDevice& d) { d.Advance(1); }, "Level 2"},
      {"its play", [](TestDevice& d) { d.Advance(4000); }, "Amateur, score 20, 1 spare life"},
      {"a ghost eaten", [](TestDevice&) { EatAGhost(1, 400); }, "Bonus 400"},
      {"the pause's end", [](TestDevice& d) { d.Advance(kPausaBonus); }, "Amateur, score 420, 1 spare life"},
      {"a ghost eaten for 3,200: its thousands", [](TestDevice&) { EatAGhost(2, 3200); }, "Bonus 3000"},
      // The eaten ghost's return ends the pause's wait first: the ghost waiting on the man catches him.
      {"the last life lost as the pause ends",
       [](TestDevice& d) {
         G.Vite = 1;
         G.Pillola = 0;
         Form1.TimerPillola->SetEnabled(false);
         GhostOnTheMan(1);
         d.Advance(kPausaBonus);
       },
       "Bonus 3000"},
      {"game over", [](TestDevice& d) { d.Advance(kPausaErrore); }, "Bonus 3000, game over"},
      {"the clock, the sign still lit", [](TestDevice&) { Puls_TimeClick(); }, "Time 1:05:34 PM, game over"},
      {"PRO", [](TestDevice&) { Puls_ProClick(); }, "Professional, high score 0"},
  };
  for (const Step& step : steps) {
    step.act(dev);
    EXPECT_EQ(Said(), step.said) << step.what << " (read-out \"" << dev.ReadOut() << "\")";
  }
}

TEST(ReadOutWords, TheClockBeforeNoonHasNoPmAndTheGoodSequenceIsSaidStepByStep) {
  TestDevice dev(Told({9, 41, 30, 0}));
  dev.Create();
  Puls_TimeClick();
  EXPECT_EQ(Said(), "Time 9:41:30");
  Puls_AmaClick();
  dev.Advance(7500);
  // The fifth level cleared: the GOOD word flashes three times, the bonus counts up to 1,000, the next level.
  G.Livello = 5;
  Livello_Completato();
  EXPECT_EQ(Said(), "Amateur, score 0, 2 spare lives");
  for (const char* said : {"Good", "blank", "Good", "blank", "Good", "blank", "Bonus 200", "Bonus 400", "Bonus 600",
                           "Bonus 800", "Bonus 1000"}) {
    TimerProcGoodTimer();
    EXPECT_EQ(Said(), said) << "(read-out \"" << dev.ReadOut() << "\")";
  }
  Timer_MusicaInizioTimer();
  EXPECT_EQ(Said(), "Level 6");
}

// The read-out as a player reads its glyphs (digits, A P o d, '-' '=' '#' for one to three bars, ' ' blank) and
// its signs: the words said from the game's numbers must always match it.
std::string ReadTheDevice(const std::string& r) {
  auto digits = [](const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  auto number = [](const std::string& s) { return std::to_string(std::stoi(s)); };
  auto read = [&]() -> std::string {
    const auto first = r.find_first_not_of(' ');
    if (first == std::string::npos) return "blank";
    const std::string trimmed = r.substr(first, r.find_last_not_of(' ') + 1 - first);
    if (r[2] == '-' && r[5] == ' ' && (r[0] == ' ' || r[0] == '1') && digits(r.substr(3, 2)) &&
        digits(r.substr(6))) {
      const std::string hour = r[0] == '1' ? r.substr(0, 2) : r.substr(1, 1);
      return "Time " + hour + ":" + r.substr(3, 2) + ":" + r.substr(6) + (Form1.Im_PM->Visible() ? " PM" : "");
    }
    if (r.starts_with("-- ") && r.ends_with(" --") && digits(r.substr(3, 2))) return "Level " + number(r.substr(3, 2));
    if (trimmed == "9ood") return "Good";
    if ((r[0] == 'A' || r[0] == 'P') && digits(r.substr(2))) {
      std::string said = std::string(r[0] == 'A' ? "Amateur" : "Professional") +
                         (G.Lettura == Schermata::Inizio ? ", high score " : ", score ") + number(r.substr(2));
      const int bars = r[1] == '-' ? 1 : r[1] == '=' ? 2 : r[1] == '#' ? 3 : 0;
      if (bars) {
        said += ", " + std::to_string(bars) + (G.Lettura == Schermata::Stato ? "" : " spare") +
                (bars == 1 ? " life" : " lives");
      }
      return said;
    }
    if (r.starts_with("    ") && digits(trimmed) && trimmed.size() > 1) return "Bonus " + number(trimmed);
    return digits(trimmed) ? number(trimmed) : trimmed;
  };
  return read() + (Form1.Im_Over->Visible() ? ", game over" : "");
}

// Whole random games, GOOD bonuses and the end at level 100 among them: after every tick and every press the
// words are what a player reads on the device.
TEST(ReadOutWords, AreWhatThePlayerReadsAfterEveryEventOfRandomGames) {
  struct Watch {
    TestDevice* d;
    long checks = 0;
    std::string fault;
    void Check() {
      ++checks;
      const std::string seen = ReadTheDevice(d->ReadOut());
      if (fault.empty() && Said() != seen) {
        fault = "said \"" + Said() + "\", read \"" + seen + "\" at " + std::to_string(d->clock.Now()) + " ms";
      }
    }
  };
  long checks = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    play::RandomPlayer player(static_cast<std::uint32_t>(seed) * 2654435761u);
    TestDevice dev(Told({player.Random(24), player.Random(60), player.Random(60), 0}, seed));
    dev.Create();
    Watch w{&dev, 0, {}};
    dev.clock.SetTickObserver([](void* c, const VirtualTimer&) { static_cast<Watch*>(c)->Check(); }, &w);
    w.Check();
    for (int games = 0; games < 3 && w.fault.empty() && dev.clock.Now() < 3600 * 1000;) {
      const bool was_in_game = G.InGioco;
      dev.Advance(player.NextPause());
      int key = 0;
      switch (player.Choose(&key)) {
        case play::RandomPlayer::Action::Key: dev.Key(key); break;
        case play::RandomPlayer::Action::Ama: Puls_AmaClick(); break;
        case play::RandomPlayer::Action::Pro: Puls_ProClick(); break;
        case play::RandomPlayer::Action::Time: Puls_TimeClick(); break;
      }
      if (!was_in_game && G.InGioco && player.Random(2) == 0) G.Livello = player.Random(2) ? 4 : 99;
      w.Check();
      games += was_in_game && !G.InGioco;
    }
    ASSERT_EQ(w.fault, "") << "seed " << seed;
    checks += w.checks;
  }
  EXPECT_GT(checks, 40 * 500);
}

// A game suspended and put back on another device is said as its read-out shows, though nothing told the read-out
// how the game got there: in play, in the pause after a ghost or the apple, after a catch.
TEST(ReadOutWords, AGamePutBackIsSaidAsItsReadOutShows) {
  const struct {
    const char* what;
    void (*act)(TestDevice&);
  } cases[] = {
      {"play", [](TestDevice& d) { d.Key(kKeyLeft); }},
      // With power's beat running, as a star gives it: a game put back must be one the rules can reach.
      {"a ghost eaten", [](TestDevice&) { Form1.TimerPillola->SetEnabled(true), EatAGhost(1, 800); }},
      {"the apple taken",
       [](TestDevice& d) {
         G.Omino[G.OminoY][G.OminoX]->SetVisible(false);
         G.OminoY = kMelaY;
         G.OminoX = kMelaX;
         G.Omino[G.OminoY][G.OminoX]->SetVisible(true);
         Form1.Im_Mela->SetVisible(true);
         d.Key(kKeyLeft);
       }},
      {"a catch", [](TestDevice&) { GhostOnTheMan(1), Verifica_Collisione(); }},
      {"after the catch's music", [](TestDevice& d) { GhostOnTheMan(1), Verifica_Collisione(), d.Advance(2100); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text(kMaxSuspendedGame, '\0');
    {
      TestDevice played(Told());
      played.Create();
      Puls_AmaClick();
      played.Advance(7500);
      c.act(played);
      ASSERT_EQ(Said(), ReadTheDevice(played.ReadOut()));
      text.resize(SuspendGame(text.data(), text.size()));
      ASSERT_FALSE(text.empty());
    }
    TestDevice resumed(Told());
    resumed.Create();
    Puls_TimeClick();
    const char* why = nullptr;
    ASSERT_TRUE(ResumeGame(text.data(), text.size(), &why)) << why;
    EXPECT_EQ(Said(), ReadTheDevice(resumed.ReadOut()));
  }
}

// Reaches the platform's accessibility object through Qt's private headers, because the tests need
// to switch it on and off themselves. The platform integration owns it.
QPlatformAccessibility* Bridge() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

class AccessibleDeviceTest : public ::testing::Test {
 protected:
  // The update handler goes in last, so events sent while the window is being set up are not
  // recorded, and each test starts with empty lists.
  void SetUp() override {
    dev.Create();
    DeviceAccessible::Install();
    window.FormActivate();
    // What the platform's bridge does when a screen reader connects.
    Bridge()->setActive(true);
    heard_ = &heard;
    texts_ = &texts;
    QAccessible::installUpdateHandler(&AccessibleDeviceTest::Hear);
  }
  // Runs before the members are destroyed. With the handler gone and the pointers null, an event
  // sent while the window is torn down cannot reach the lists.
  void TearDown() override {
    QAccessible::installUpdateHandler(nullptr);
    Bridge()->setActive(false);
    heard_ = nullptr;
    texts_ = nullptr;
  }
  // Qt takes a plain function as its update handler, so this is static and finds the running
  // test's lists through static pointers. A name is read from the interface while the event is
  // being handled, which records what a screen reader asking at that moment would get.
  static void Hear(QAccessibleEvent* event) {
    if (heard_ && event->type() == QAccessible::NameChanged && event->accessibleInterface()) {
      heard_->push_back(event->accessibleInterface()->text(QAccessible::Name).toStdString());
    }
    if (texts_ && event->type() == QAccessible::TextUpdated) {
      // The event type decides the cast: Qt sends TextUpdated as a QAccessibleTextUpdateEvent,
      // which carries both the old and the new text.
      auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
      texts_->push_back(update->textRemoved().toStdString() + " -> " + update->textInserted().toStdString());
    }
  }

  // The order of these members matters: the window is built from the device's face and the
  // controls, so it has to come after both and is destroyed before them.
  TestDevice dev;
  Controls controls;
  DeviceWindow window{dev.face, controls};
  std::vector<std::string> heard;
  std::vector<std::string> texts;
  static std::vector<std::string>* heard_;
  static std::vector<std::string>* texts_;
};
std::vector<std::string>* AccessibleDeviceTest::heard_ = nullptr;
std::vector<std::string>* AccessibleDeviceTest::texts_ = nullptr;

// A screen reader hears the keys in force: a rebound key in the window's description and on its button.
TEST_F(AccessibleDeviceTest, TheDescriptionsFollowARebinding) {
  ASSERT_EQ(controls.Inputs().RebindKey(Action::kAma, Qt::Key_J), "");
  ASSERT_EQ(controls.Inputs().RebindKey(Action::kSnapshot, Qt::Key_F9), "");
  QAccessibleInterface* device = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(device, nullptr);
  const std::string keys = device->text(QAccessible::Description).toStdString();
  EXPECT_NE(keys.find("J, P, T: "), std::string::npos) << keys;
  EXPECT_NE(keys.find(" F9: "), std::string::npos) << keys;
  EXPECT_EQ(keys.find("F12"), std::string::npos) << keys;
  ASSERT_EQ(device->childCount(), 4);
  EXPECT_TRUE(device->child(1)->text(QAccessible::Description).endsWith(QStringLiteral("; key J")))
      << device->child(1)->text(QAccessible::Description).toStdString();
}

TEST_F(AccessibleDeviceTest, TheWindowOffersTheReadOutAndThreeNamedButtons) {
  QAccessibleInterface* device = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->text(QAccessible::Name), QStringLiteral("Chompo Simulator"));
  EXPECT_EQ(device->role(), QAccessible::Window) << "a frame to a screen reader, not a filler";
  const QString keys = device->text(QAccessible::Description);
  // The device window's lines of the key list, each keys and what they do.
  for (const char* key :
       {"A, P, T: ", " H: ", "Ctrl+T: ", " M: ", "Minus, Plus, =: ", " L: ", " C: ", " F5: ", " F12: ", "Esc: "})
    EXPECT_TRUE(keys.contains(QLatin1String(key))) << key << " in " << keys.toStdString();
  ASSERT_EQ(device->childCount(), 4);
  QAccessibleInterface* read_out = device->child(0);
  EXPECT_EQ(read_out->role(), QAccessible::StaticText);
  EXPECT_EQ(read_out->text(QAccessible::Name), QStringLiteral("0"));
  EXPECT_EQ(read_out->parent(), device);
  const char* names[] = {"AMA", "PRO", "TIME"};
  for (int i = 1; i <= 3; ++i) {
    QAccessibleInterface* button = device->child(i);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name).toStdString(), names[i - 1]);
    EXPECT_EQ(device->indexOfChild(button), i);
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_EQ(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  }
  // Where each part lies on the screen follows the zoom.
  const QRect at100 = device->child(1)->rect();
  EXPECT_EQ(at100.size(), QSize(28, 16));
  window.SetZoom(200);
  EXPECT_EQ(device->child(1)->rect().size(), QSize(56, 32));
  EXPECT_EQ(device->childAt(device->child(1)->rect().center().x(), device->child(1)->rect().center().y()),
            device->child(1));
  EXPECT_EQ(read_out->rect().width(), 2 * (dev.E("Im_NumPos8").Bounds().left + 11 - dev.E("Im_NumPos1").Bounds().left));
}

// A screen reader user presses AMA and hears the game start, the level, and the score as it grows.
TEST_F(AccessibleDeviceTest, PressingAmaStartsAGameAndEveryChangeOfTheReadOutIsHeard) {
  QAccessibleInterface* device = QAccessible::queryAccessibleInterface(&window);
  device->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(G.InGioco);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));  // released again
  // Changes are announced when the window is flushed, so the test flushes after each step it wants
  // to hear.
  window.FlushDirty();
  dev.Advance(3500);
  window.FlushDirty();
  // Covers the 2 s of the level and the 2 s of the status screen in one go. Nothing is flushed in
  // between, so "Amateur, score 0, 3 lives" is not announced: a flush tells the present state, not
  // the ones passed through.
  dev.Advance(4000);
  window.FlushDirty();
  dev.Key(kKeyLeft);
  window.FlushDirty();
  window.FlushDirty();  // nothing new: nothing said
  // Four entries for five flushes, as the last found the words unchanged. The first text event
  // below replaces an empty text, although the window started with "0": nothing had been announced
  // before it.
  EXPECT_EQ(heard, (std::vector<std::string>{"Amateur, high score 0", "Level 1", "Amateur, score 0, 2 spare lives",
                                             "Amateur, score 10, 2 spare lives"}));
  // The same changes as text, each with what it replaced, for readers that follow a label's text.
  EXPECT_EQ(texts, (std::vector<std::string>{" -> Amateur, high score 0", "Amateur, high score 0 -> Level 1",
                                             "Level 1 -> Amateur, score 0, 2 spare lives",
                                             "Amateur, score 0, 2 spare lives -> Amateur, score 10, 2 spare lives"}));
}

// The read-out's value is its text, not only its name: what a screen reader reads from a label.
TEST_F(AccessibleDeviceTest, TheReadOutIsReadOnlyTextOfItsWords) {
  QAccessibleInterface* read_out = QAccessible::queryAccessibleInterface(&window)->child(0);
  QAccessibleTextInterface* text = read_out->textInterface();
  ASSERT_NE(text, nullptr);
  // The text interface was fetched before this click and no flush follows, so the checks below
  // also show that it gives the present words and not those of the time it was made.
  Puls_TimeClick();
  const QString said = DescribeReadOut();
  // The offsets below rely on this beginning: "Time" is characters 0 to 3, and the clock's digits
  // start at 5.
  ASSERT_TRUE(said.startsWith(QStringLiteral("Time ")));
  EXPECT_EQ(text->text(0, -1), said);
  EXPECT_EQ(text->characterCount(), said.size());
  EXPECT_EQ(text->text(0, 4), QStringLiteral("Time"));
  EXPECT_EQ(text->text(5, 1000), said.mid(5)) << "an end past the text is its end";
  EXPECT_EQ(text->text(-3, 4), QStringLiteral("Time")) << "a start before it is its start";
  EXPECT_EQ(text->selectionCount(), 0);
  EXPECT_EQ(read_out->actionInterface(), nullptr) << "nothing to press on the read-out";
}

// Without assistive technology nothing is worked out or sent.
TEST_F(AccessibleDeviceTest, NothingIsSentWhileNoAssistiveTechnologyListens) {
  // Undoes what SetUp switched on but leaves the update handler in place, so an announcement sent
  // regardless would still be recorded and fail the test.
  Bridge()->setActive(false);
  Puls_AmaClick();
  window.FlushDirty();
  EXPECT_TRUE(heard.empty());
}

// The other windows and their parts as a screen reader meets them: dialogs with their captions, the splash's
// links pressable, its and the About window's pictures named.
TEST(AccessibleWindows, DialogsLinksAndPicturesSayWhatTheyAre) {
  // Without the fixture, the test has to install the interfaces and switch the bridge on itself,
  // and switch it off again at the end, since that state is shared by the whole process.
  DeviceAccessible::Install();
  Bridge()->setActive(true);
  SplashWindow splash;
  AboutWindow about;
  about.ShowInFront();
  for (QWidget* dialog : std::initializer_list<QWidget*>{&splash, &about}) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog) << dialog->windowTitle().toStdString();
    EXPECT_EQ(window->text(QAccessible::Name), dialog->windowTitle());
  }
  for (const char* name : {"La_Email", "La_URL"}) {
    auto* label = splash.findChild<LinkLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(label);
    EXPECT_EQ(link->role(), QAccessible::Link) << name;
    EXPECT_EQ(link->text(QAccessible::Name), label->text());
    ASSERT_NE(link->actionInterface(), nullptr) << name;
    EXPECT_EQ(link->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  }
  int pressed = 0;
  // A link of the test's own, with a counter as its action, so that pressing it opens nothing. The
  // count is checked straight after the press with no event loop run, so the action has to run
  // within the call.
  LinkLabel link(QStringLiteral("a link"), nullptr, QRect(0, 0, 100, 15), 12, [&pressed] { ++pressed; });
  QAccessible::queryAccessibleInterface(&link)->actionInterface()->doAction(
      QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pressed, 1) << "the press action runs the link's own action";
  for (QLabel* picture : {splash.findChild<QLabel*>(QStringLiteral("Im_Piccina")),
                          about.findChild<QLabel*>(QStringLiteral("Im_Foto"))}) {
    ASSERT_NE(picture, nullptr);
    // Any name will do: the test asks that a picture is not silent, not how it is worded.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(picture)->text(QAccessible::Name).isEmpty())
        << picture->objectName().toStdString();
  }
  about.hide();
  Bridge()->setActive(false);
}

}  // namespace
}  // namespace chompo
