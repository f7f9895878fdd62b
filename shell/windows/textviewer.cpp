// The text files beside the program: in the desktop's viewer, or in a plain read-only window of our own.
#include "textviewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeySequence>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "datafolders.h"
#include "regularfile.h"
#include "system.h"

namespace chompo {

namespace {

// The texts are a page or two; more than this is not one of ours, and only its beginning is shown.
constexpr std::size_t kMaxTextBytes = 4 << 20;

QStringList& Launcher() {
  static QStringList command = [] {
    QStringList words;
    for (const std::string& word : DesktopOpenCommand()) words << QString::fromStdString(word);
    return words;
  }();
  return command;
}

void Say(const QString& text, QWidget* parent) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Chompo Simulator"), text, QMessageBox::Ok,
                              parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);  // the game goes on meanwhile
  box->show();
}

// Opens path, or says why it cannot: false when it was said.
bool CheckFile(const QString& name, const QString& path, QWidget* parent) {
  const RegularFile file(QFile::encodeName(path).constData());
  if (file.IsOpen()) return true;
  const QString what = QString::fromLocal8Bit(file.What().c_str());
  switch (file.status()) {
    case RegularFile::Status::kMissing:
      Say(QStringLiteral("%1 was not found. It was looked for in:\n%2").arg(name, DataFolders().join(u'\n')),
          parent);
      break;
    case RegularFile::Status::kNotRegular:
      Say(QStringLiteral("%1 is %2, not a text file:\n%3").arg(name, what, path), parent);
      break;
    default:
      Say(QStringLiteral("%1 could not be read (%2):\n%3").arg(name, what, path), parent);
      break;
  }
  return false;
}

// Brings our own window on path to the front; false when there is none.
bool RaiseOwnViewer(const QString& path, QWidget* parent) {
  for (TextViewer* open : parent->findChildren<TextViewer*>()) {
    if (open->Path() != path) continue;
    open->show();
    open->raise();
    open->activateWindow();
    return true;
  }
  return false;
}

void ShowOwnViewer(const QString& name, const QString& path, QWidget* parent) {
  if (RaiseOwnViewer(path, parent)) return;
  RegularFile file(QFile::encodeName(path).constData());
  std::vector<std::uint8_t> bytes;
  bool more = false;
  if (!file.IsOpen() || !file.Read(kMaxTextBytes, &bytes, &more)) {
    CheckFile(name, path, parent);
    return;
  }
  QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  if (more) text += QStringLiteral("\n[Only the first %1 MiB are shown.]\n").arg(kMaxTextBytes >> 20);
  auto* viewer = new TextViewer(path, text, parent);
  viewer->setWindowTitle(QStringLiteral("%1 - Chompo Simulator").arg(name));
  // Over the device, as a dialog would be, and wholly on its screen; a window manager may still place it.
  if (const QScreen* screen = parent->screen()) {
    const QRect area = screen->availableGeometry();
    QRect place(QPoint(), viewer->size());
    place.moveCenter(parent->isVisible() ? parent->frameGeometry().center() : area.center());
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    viewer->move(place.topLeft());
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

// One hand-over to the desktop's viewer, watched until it has answered: a launcher that cannot start or that
// ends in failure (no viewer for text here) leaves the file to our own window.
class Launch final : public QObject {
 public:
  Launch(const QString& name, const QString& path, QWidget* parent)
      : QObject(parent), name_(name), path_(path) {
    setObjectName(QStringLiteral("launch"));
    // Nothing of ours for it to read or to block on; what it says goes where ours goes.
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) Failed();
    });
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
      if (status != QProcess::NormalExit || code != 0) {
        Failed();
      } else {
        deleteLater();
      }
    });
    const QStringList& command = Launcher();
    if (command.isEmpty()) {
      // The system's "open" verb answers at once whether something took the file.
      const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path_));
      QMetaObject::invokeMethod(this, [this, opened] { opened ? deleteLater() : Failed(); }, Qt::QueuedConnection);
      return;
    }
    process_.start(command.first(), command.mid(1) << path_);
  }
  ~Launch() override {
    // A launcher that waits for its viewer to close (xdg-open on a bare X server does) ends with the program;
    // the viewer it started stays open. Ended and reaped here, so that none is left running and Qt does not
    // warn about a process still running. Its end is no failure to stand in for: the parent is going too,
    // already part destroyed when it deletes its children.
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(1000);
    }
  }

 private:
  void Failed() {
    if (failed_) return;
    failed_ = true;
    if (auto* parent = qobject_cast<QWidget*>(this->parent())) ShowOwnViewer(name_, path_, parent);
    deleteLater();
  }

  QString name_, path_;
  QProcess process_;
  bool failed_ = false;
};

}  // namespace

TextViewer::TextViewer(const QString& path, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new QPlainTextEdit(this)) {
  setObjectName(path);
  setAttribute(Qt::WA_DeleteOnClose);
  view_->setReadOnly(true);
  view_->setPlainText(text);
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // A page of the text: eighty columns and thirty lines, with room for the frame and a scroll bar.
  const QFontMetrics metrics(view_->font());
  resize(metrics.horizontalAdvance(QLatin1Char('x')) * 84 + 24, metrics.lineSpacing() * 30 + 16);
  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

QString TextViewer::Text() const {
  return view_->toPlainText();
}

void ShowTextFile(const QString& name, QWidget* parent) {
  // The working folder first, as the user started it, then wherever the program is installed.
  const QString path = QDir::current().filePath(FindDataFile(DataFolders(), name));
  if (!CheckFile(name, path, parent)) return;
  // The desktop could not show it before: the window of ours that does is brought back instead.
  if (RaiseOwnViewer(path, parent)) return;
  new Launch(name, path, parent);
}

void SetTextLauncher(const QStringList& command) {
  Launcher() = command;
}

}  // namespace chompo
