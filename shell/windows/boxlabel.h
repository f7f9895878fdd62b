// A line of text in a box of fixed pixels, whole in whatever font the desktop offers.
#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

namespace chompo {

// The face a line is drawn in and where its baseline lies in its box.
struct FittedText {
  QFont font;
  int x = 0;         // where the pen starts, from the box's left
  int baseline = 0;  // from the box's top
  int width = 0;     // of the box; as wide as the line's pixels when none was given
  QRect ink;         // where its pixels fall, underline included, relative to the box's top-left
  bool whole = false;
};

// The families tried, in order: Arial's metric twin, which the package depends on, then the desktop's own.
inline constexpr const char* kTextFamilies[] = {"Liberation Sans", "sans-serif"};

// The font for a line of text in a box of that size (width 0: as wide as the text): the asked pixel size in
// the first family in which the line's pixels, underline included, fit the box, else the next size down.
// Placed at the top as a label places it unless that would cut a descender or the underline. alignment: its
// horizontal part places the line across the box.
FittedText FitTextInBox(const QString& text, QSize box, int pixels, bool bold, bool underline,
                        Qt::Alignment alignment = Qt::AlignHCenter);

class BoxLabel : public QLabel {
  Q_OBJECT

 public:
  // box: the label's place in its parent; a width of 0 makes it as wide as its text.
  BoxLabel(const QString& text, QWidget* parent, QRect box, int pixels, bool bold, bool underline = false,
           Qt::Alignment alignment = Qt::AlignHCenter);
  const FittedText& Fitted() const { return fitted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FittedText fitted_;
};

}  // namespace chompo
