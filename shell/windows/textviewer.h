// The text files beside the program: in the desktop's viewer, or in a plain read-only window of our own.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace chompo {

// A plain read-only window showing one text file; Esc closes it.
class TextViewer final : public QWidget {
  Q_OBJECT

 public:
  TextViewer(const QString& path, const QString& text, QWidget* parent);
  QString Path() const { return objectName(); }
  QString Text() const;

 private:
  QPlainTextEdit* view_;
};

// Shows the text file name, looked for where the program's other data files are. The desktop's viewer gets
// it; where the desktop has none or it fails, a TextViewer of parent's shows it (the one already open, if
// any). A file that is missing or is no regular file is said in a message box over parent, naming the file.
// parent is not null: the windows and the hand-over live as long as it, and a launcher still waiting for its
// viewer then is ended with it (the viewer stays open).
void ShowTextFile(const QString& name, QWidget* parent);

// The command that hands a file to the desktop's viewer, before the file's path: xdg-open; none on Windows,
// where the system's "open" verb takes the file. Tests replace it.
void SetTextLauncher(const QStringList& command);

}  // namespace chompo
