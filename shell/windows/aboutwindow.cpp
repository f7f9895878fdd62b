// The About window: a photograph and a short profile of the people behind the program.
#include "aboutwindow.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include "boxlabel.h"
#include "widgetstyle.h"

namespace chompo {

namespace {

// A line as wide as its text, or in a box that wide when given one; 14 pixels high, as a label of 11 pixels is.
QLabel* Text(QWidget* parent, const char* name, const QString& text, QPoint at, int pixels, bool bold,
             const QColor& colour, int width = 0) {
  auto* label = new BoxLabel(text, parent, QRect(at, QSize(width, 14)), pixels, bold, false, Qt::AlignLeft);
  label->setObjectName(QString::fromLatin1(name));
  SetColour(label, QPalette::WindowText, colour);
  return label;
}

struct ProfileRow {
  int y;
  const char* label_name;
  const char* label;
  const char* value_name;
  const char* value;
};

constexpr ProfileRow kProfile[] = {
    {48, "La_Name1", "My real name:", "La_Name2", "Chompo team"},
    {80, "La_Place1", "Birthplace:", "La_Place2", "A workbench"},
    {112, "La_Date1", "Birth date:", "La_Date2", "October 2000"},
    {144, "La_Occupation1", "Occupation:", "La_Occupation2", "Pocket games"},
    {176, "La_Hobby1", "My hobby:", "La_Hobby2", "Clocks"},
};

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("About the author..."));
  MakeBlackFixedWindow(this, {470, 239});
  move(0, 0);
}

void AboutWindow::Build() {
  if (built_) return;
  built_ = true;
  auto* photo = new QLabel(this);
  photo->setObjectName(QStringLiteral("Im_Foto"));
  photo->setGeometry(9, 9, 252, 200);
  photo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  photo->setPixmap(LoadPicture(QStringLiteral(":/about/about.jpg")));
  photo->setAccessibleName(QStringLiteral("Photograph: the workbench where Chompo was put together"));

  // Made after the photograph, so the frame lies over its edges.
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel_Foto"));
  bevel->setGeometry(8, 8, 252, 200);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bevel->setLineWidth(1);

  const QColor white(255, 255, 255);
  const QColor silver(192, 192, 192);
  Text(this, "La_Foto", QStringLiteral("The workbench where Chompo was put together"), {40, 216}, 11, false,
       white);
  Text(this, "La_Profile", QStringLiteral("This is my profile..."), {312, 16}, 11, true, silver, 105);
  for (const ProfileRow& row : kProfile) {
    Text(this, row.label_name, QString::fromLatin1(row.label), {272, row.y}, 11, false, silver);
    QLabel* value = Text(this, row.value_name, QString::fromLatin1(row.value), {0, row.y}, 11, true, white);
    value->move(461 - value->width(), row.y);  // right-aligned to end at x 461
  }
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  if (key_handler_ && key_handler_(event->key(), event->modifiers(), event->isAutoRepeat())) return;
  QWidget::keyPressEvent(event);
}

void AboutWindow::ShowInFront() {
  Build();
  show();
  raise();
  activateWindow();
}

}  // namespace chompo
