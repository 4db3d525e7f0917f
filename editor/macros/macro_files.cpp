#include "editor/macros/macro_files.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "editor/macros/macro_text.h"
#include "editor/macros/macro_tool.h"
#include "framework/text/cp1250.h"
#include "framework/settings/debug_log.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/text/file_names.h"
#include "framework/dialogs/flash_message.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/notify_event.h"
#include "framework/scope_exit.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace fs = std::filesystem;

namespace {

// A name as the user reads it: names unpacked from Windows archives are in code page 1250.
std::string Readable(const std::string& bytes) { return IsValidUtf8(bytes) ? bytes : Cp1250ToUtf8(bytes); }
std::string MacroName(const std::string& path) { return Readable(FileNameWithoutExt(ExtractFileName(path))); }

}  // namespace

std::vector<std::string> MacroMenuFolders(const std::string& user_folder, const std::string& program_folder) {
  std::vector<std::string> folders;
  for (const std::string& folder : {user_folder, program_folder}) {
    if (folder.empty()) continue;
    std::error_code ec;
    const bool listed = std::any_of(folders.begin(), folders.end(), [&](const std::string& other) {
      return other == folder || fs::equivalent(other, folder, ec);
    });
    if (!listed) folders.push_back(folder);
  }
  return folders;
}

std::string MacroExportPath(const std::string& chosen) {
  fs::path path(chosen);
  // The folder lists ".QZM" as a macro file too: a name chosen with it stays.
  if (!SameText(path.extension().string(), ".qzm")) path.replace_extension(".qzm");
  std::error_code ec;
  if (fs::exists(path, ec)) return path.string();
  // A macro file of that name whose extension is in other letters is the file
  // the name stands for, as on the system the files come from.
  for (fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : ".", ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& found = it->path();
    if (found.stem() == path.stem() && SameText(found.extension().string(), ".qzm") && it->is_regular_file(ec))
      return (path.parent_path() / found.filename()).string();
  }
  return path.string();
}

// Only plain files: a FIFO named like a macro would block start-up for ever,
// a link to a device would be read without end.
std::vector<std::string> ListMacroFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (std::string& path : FindFiles(folder, "*.qzm")) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) files.push_back(std::move(path));
  }
  return files;
}

std::string ReadMacroFile(const std::string& path) {
  // Checked on the opened file itself: the name may have changed since the
  // listing. Opening does not wait for a FIFO's writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Nie mogę otworzyć pliku \"" + Readable(path) + "\"");
  const ScopeExit close_file([fd] { ::close(fd); });
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    throw std::runtime_error("Plik \"" + Readable(path) + "\" nie jest zwykłym plikiem makra");
  std::string bytes;
  char chunk[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("Błąd odczytu pliku \"" + Readable(path) + "\"");
    if (n == 0) break;
    bytes.append(chunk, std::size_t(n));
    if (bytes.size() > kMaxMacroFileSize)
      throw std::runtime_error("Plik \"" + Readable(path) + "\" jest za duży jak na makro");
  }
  return CleanMacroText(DecodeTextFile(bytes));
}

void WriteMacroFile(const std::string& text, const std::string& path) { StringToFile(Utf8ToCp1250(text), path); }

// --- the macro menu ---------------------------------------------------------------

namespace {

constexpr const char* kMacroKey = "_Z";

// The item keeps the path's bytes as listed: a name in code page 1250 is no
// UTF-8, and a round trip through a QString would name another file.
std::string PathOf(const QAction* item) { return item->data().toByteArray().toStdString(); }

}  // namespace

QAction* MacroTool::AddMenuItem(const std::string& path) {
  // "&&" keeps an ampersand of the file name from becoming an accelerator mark.
  QString caption = QString::fromStdString(MacroName(path));
  caption.replace("&", "&&");
  QAction* item = pmLabelRcv->addAction(caption);
  item->setCheckable(true);
  // The path listed, not one rebuilt from the caption: names keep their case here.
  item->setData(QByteArray::fromStdString(path));
  connect(item, &QAction::triggered, this, [this, item] { GuardEvent([&] { Importujmakro1Click(item); }); });
  return item;
}

void MacroTool::ListMacroMenu() {
  pmLabelRcv->clear();
  const std::string stored = Settings().GetValue(kMacroKey);
  bool found = false;
  std::vector<std::string> paths;
  for (const std::string& folder : MacroMenuFolders(Folder, ProgramFolder))
    for (std::string& path : ListMacroFiles(folder)) paths.push_back(std::move(path));
  for (const std::string& path : paths) {
    QAction* item = AddMenuItem(path);
    if (found || stored.empty()) continue;
    std::string content;
    try {
      content = ReadMacroFile(path);
    } catch (const std::exception& e) {
      DebugLogWrite(e.what());  // an unreadable file is listed but never marked
      continue;
    }
    if (content != stored) continue;
    item->setChecked(true);
    SetLabel(MacroName(path));
    found = true;
  }
}

void MacroTool::Wyczy1Click() {
  Settings().SetValue(kMacroKey, "");
  ShowMacroState("");
  SetLabel("");
  CheckOnly(nullptr);
}

void MacroTool::Eksportujmakro1Click() {
  const std::string text = Settings().GetValue(kMacroKey);
  if (text.empty()) BeepAndAbort();
  std::string folder = Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string chosen = SaveFileDialog(kMacroFilter, folder);
  if (chosen.empty()) return;
  const std::string path = MacroExportPath(chosen);
  std::error_code ec;
  // The dialog asked about the name typed; a different extension names another file.
  if (path != chosen && fs::exists(path, ec) && !AskToReplace(path)) return;
  WriteMacroFile(text, path);
  FlashMessage("Zapisano", 0.5);
  QAction* item = nullptr;
  for (QAction* a : pmLabelRcv->actions())
    if (PathOf(a) == path) item = a;
  if (!item) item = AddMenuItem(path);
  CheckOnly(item);
  SetLabel(MacroName(path));
}

void MacroTool::Importujmakro1Click(QAction* item) {
  const std::string path = PathOf(item);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    pmLabelRcv->removeAction(item);
    item->deleteLater();
    WarnAndAbort("Plik nie istnieje: " + Readable(path));
  }
  const std::string content = ReadMacroFile(path);
  CheckOnly(item);
  SetLabel(MacroName(path));
  StoreMacro(content);
}

void MacroTool::LabelRcvClick() {
  if (pmLabelRcv->actions().isEmpty()) BeepAndAbort();
  pmLabelRcv->popup(LabelRcv->mapToGlobal(QPoint(0, LabelRcv->height())));
}

}  // namespace plenvu
