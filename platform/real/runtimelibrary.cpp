// Run-time libraries through QLibrary.
#include "runtimelibrary.h"

#include <QStringList>

namespace chompo {

// Stops at the first name that loads and leaves *reason untouched then; library_ stays on that
// name, which Find searches.
bool RuntimeLibrary::Load(std::initializer_list<Name> names, std::string* reason) {
  QStringList tried;
  for (const Name& n : names) {
    if (n.version >= 0) library_.setFileNameAndVersion(QString::fromLatin1(n.file), n.version);
    else library_.setFileName(QString::fromLatin1(n.file));
    // Takes effect only if set before load().
    library_.setLoadHints(QLibrary::PreventUnloadHint);
    if (library_.load()) return true;
    tried << library_.errorString();
  }
  *reason = tried.join(QStringLiteral("; ")).toStdString();
  return false;
}

// Writes *reason only on failure, so callers chaining Resolve with && end up with the first
// missing symbol's message.
QFunctionPointer RuntimeLibrary::Find(const char* symbol, std::string* reason) {
  const QFunctionPointer entry = library_.resolve(symbol);
  if (!entry) *reason = std::string("Missing ") + symbol + " in the " + title_ + " library";
  return entry;
}

}  // namespace chompo
