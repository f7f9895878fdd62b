// The splash's, the About window's and the settings window's lines in whatever font the desktop offers: every
// pixel inside its box. Run once per desktop font (FONTCONFIG_FILE names it, CHOMPO_EXPECT_FAMILY the family
// the labels must get).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <vector>

#include "aboutwindow.h"
#include "boxlabel.h"
#include "controls.h"
#include "devicewindow.h"
#include "settingswindow.h"
#include "splashwindow.h"
#include "testdevice.h"
#include "testhost.h"
#include "viewsettings.h"

namespace chompo {
namespace {

// Lit pixels of an image in a rectangle, or outside it.
int Lit(const QImage& image, const QRect& rect, bool inside) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (rect.contains(x, y) == inside && qGray(image.pixel(x, y)) > 0) ++lit;
    }
  }
  return lit;
}

// The label's line drawn with no clip, 20 pixels of room on every side: what its box would cut.
QImage Unclipped(const BoxLabel& label) {
  QImage image(label.size() + QSize(40, 40), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setFont(label.Fitted().font);
  painter.setPen(label.palette().color(QPalette::WindowText));  // the same antialiased edges as on the window
  painter.drawText(20 + label.Fitted().x, 20 + label.Fitted().baseline, label.text());
  return image;
}

// A descender, an underscore or an underline cut by its box is a clipped word the player cannot read whole;
// checked from the font's own measures and again from the pixels the window paints.
TEST(TextFits, EveryLineOfTheSplashAndAboutIsWholeInItsBox) {
  SplashWindow splash;
  AboutWindow about;
  about.ShowInFront();
  const QByteArray family = qgetenv("CHOMPO_EXPECT_FAMILY");
  int checked = 0;
  for (QWidget* window : std::vector<QWidget*>{&splash, &about}) {
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const BoxLabel* label : window->findChildren<BoxLabel*>()) {
      const std::string what = label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"";
      ++checked;
      if (!family.isEmpty()) {
        EXPECT_EQ(QFontInfo(label->font()).family().toStdString(), family.toStdString()) << what;
      }
      // The measures: the line's pixels, underline included, inside the box.
      EXPECT_TRUE(label->Fitted().whole) << what;
      EXPECT_TRUE(QRect(QPoint(0, 0), label->size()).contains(label->Fitted().ink)) << what;
      // The pixels: drawn with no clip, nothing falls outside the box...
      const QImage free = Unclipped(*label);
      const QRect box(QPoint(20, 20), label->size());
      EXPECT_EQ(Lit(free, box, false), 0) << what << " runs outside its box";
      EXPECT_GT(Lit(free, box, true), 0) << what << " draws nothing";
      // ... and the window shows that same line, lit where it is lit.
      const QRect on_window(label->mapTo(window, QPoint(0, 0)), label->size());
      int differ = 0;
      for (int y = 0; y < label->height(); ++y) {
        for (int x = 0; x < label->width(); ++x) {
          const bool drawn = qGray(shot.pixel(on_window.x() + x, on_window.y() + y)) > 0;
          if (drawn != (qGray(free.pixel(20 + x, 20 + y)) > 0)) ++differ;
        }
      }
      EXPECT_EQ(differ, 0) << what << " on the window is not the measured line";
    }
  }
  EXPECT_EQ(checked, 6 + 12) << "the splash's six lines and the About window's twelve";
  about.hide();
}

// The settings window takes the desktop's font at its own size and at a large one a reader may set: each
// label, check box, button and choice is given at least the room its words ask in that font, every choice's
// longest value included, so no word is cut.
TEST(TextFits, EveryLineOfTheSettingsWindowHasTheRoomItsWordsAsk) {
  TestDevice dev;
  dev.Create();
  Controls controls;
  DeviceWindow device(dev.face, controls);
  ViewSettings view(device);
  view.SetFitArea(QSize(1024, 768));  // a zoom note shows too
  MemoryStore store;
  view.Restore(store);
  const QByteArray family = qgetenv("CHOMPO_EXPECT_FAMILY");
  for (int pixels : {0, 20}) {  // 0: the desktop's own size
    SettingsWindow window(view, controls.Inputs(), store, device);
    window.SetScreenArea(QRect(0, 0, 4000, 3000));
    if (pixels) {
      QFont font = window.font();
      font.setPixelSize(pixels);
      window.setFont(font);
    }
    window.ShowInFront();
    int checked = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
      QString text;
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
      } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
      } else if (!qobject_cast<QComboBox*>(widget)) {
        continue;
      }
      if (!widget->isVisibleTo(&window)) continue;
      const std::string what = std::to_string(pixels) + " px \"" + text.toStdString() + "\"";
      ++checked;
      if (!family.isEmpty()) {
        EXPECT_EQ(QFontInfo(widget->font()).family().toStdString(), family.toStdString()) << what;
      }
      const QSize asked = widget->hasHeightForWidth() ? QSize(widget->minimumSizeHint().width(),
                                                              widget->heightForWidth(widget->width()))
                                                      : widget->sizeHint();
      EXPECT_GE(widget->width(), asked.width()) << what;
      EXPECT_GE(widget->height(), asked.height()) << what;
      // A line's own pixels, measured apart from the widget's idea of its size.
      if (!text.isEmpty() && !text.contains(u'\n') && !widget->hasHeightForWidth()) {
        EXPECT_LE(widget->fontMetrics().horizontalAdvance(text), widget->contentsRect().width()) << what;
      }
      if (auto* choice = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < choice->count(); ++i) {
          EXPECT_LT(choice->fontMetrics().horizontalAdvance(choice->itemText(i)), choice->width())
              << what << " " << choice->itemText(i).toStdString();
        }
      }
    }
    EXPECT_GT(checked, kViewSettingCount + 2 * kActionCount) << "the settings and every action's two inputs";
    window.hide();
  }
}

// Where the asked size cannot fit, a smaller one does rather than a cut line; where it fits, it is kept.
TEST(TextFits, TheAskedSizeIsKeptWhenItFitsAndShrunkWhenItCannot) {
  const QString text = QStringLiteral("Released by _Tarvex_");
  const FittedText roomy = FitTextInBox(text, {300, 40}, 12, false, true);
  EXPECT_EQ(roomy.font.pixelSize(), 12);
  EXPECT_TRUE(roomy.whole);
  const FittedText tight = FitTextInBox(text, {300, roomy.ink.height() - 1}, 12, false, true);
  EXPECT_LT(tight.font.pixelSize(), 12);
  EXPECT_TRUE(tight.whole);
  EXPECT_GE(tight.ink.top(), 0);
}

}  // namespace
}  // namespace chompo
