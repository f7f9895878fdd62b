// Fuzz target: the settings store opened on any file. Reading never fails loudly; a save keeps every value
// that read, never lowers a best score, leaves a file that reads whole, and keeps a damaged file's bytes
// aside intact.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "settingsfile.h"

namespace {

QTemporaryDir* g_dir = nullptr;
int g_null = -1;

// The store says what it copied aside on stderr: not at every input.
class Quiet {
 public:
  Quiet() : saved_(::dup(2)) { ::dup2(g_null, 2); }
  ~Quiet() {
    ::dup2(saved_, 2);
    ::close(saved_);
  }

 private:
  int saved_;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  g_dir = new QTemporaryDir;
  g_null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = g_dir->filePath(QStringLiteral("Chompo.conf"));
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(input);
  }
  Quiet quiet;
  int a, p, zoom;
  {
    chompo::SettingsFile store(path);
    store.KeepLargest({"HiScoreA", "HiScoreP"});
    a = store.ReadInteger("HiScoreA", -1);
    p = store.ReadInteger("HiScoreP", -1);
    zoom = store.ReadInteger("Zoom", -1);
    store.WriteInteger("HiScoreP", 123456);
    Check(store.LastWriteStored());
  }
  // A damaged file is kept aside byte for byte.
  QFile copy(path + QStringLiteral(".damaged"));
  if (copy.open(QIODevice::ReadOnly)) Check(copy.readAll() == input);
  {
    chompo::SettingsFile again(path);
    again.KeepLargest({"HiScoreA", "HiScoreP"});
    Check(again.ReadInteger("HiScoreP", -1) == std::max(p, 123456));
    Check(again.ReadInteger("HiScoreA", -1) == a);
    Check(again.ReadInteger("Zoom", -1) == zoom);
    // What the save wrote reads whole: the next save copies nothing more aside.
    again.WriteInteger("HiScoreA", 7);
    Check(again.LastWriteStored());
  }
  Check(!QFile::exists(path + QStringLiteral(".damaged.2")));
  Check(chompo::SettingsFile(path).ReadInteger("HiScoreA", -1) == std::max(a, 7));
  for (const QString& name : QDir(g_dir->path()).entryList(QDir::Files | QDir::Hidden)) {
    QFile::remove(g_dir->filePath(name));
  }
  return 0;
}
