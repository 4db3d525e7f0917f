#include "framework/dialogs/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <filesystem>

#include "framework/dialogs/dialog_service.h"
#include "framework/text/file_names.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// File names are bytes; Qt shows them decoded, and a name that is not UTF-8
// (code page 1250 from an old disk: "zdj\xEAcie.jpg") reads with U+FFFD in
// place of its bytes, which encoding back does not undo.
QString Decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// The bytes of one name in `folder` as Qt shows it: the name itself when it
// encodes back, else the name the dialog was given when it reads the same,
// else the one entry of the folder that does.
std::string EntryBytes(const std::string& folder, const QString& name, const std::string& given_name) {
  if (!name.contains(QChar::ReplacementCharacter)) return QFile::encodeName(name).toStdString();
  if (name == Decoded(given_name)) return given_name;
  std::string match;
  int matches = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (Decoded(entry) == name) match = entry, ++matches;
  }
  return matches == 1 ? match : QFile::encodeName(name).toStdString();
}

// The path a dialog chose, in the bytes of the file system: taken back from
// the path the dialog was given, or from the folders on the way.
std::string LocalPath(const QString& chosen, const std::string& given) {
  if (chosen == Decoded(given)) return given;
  const std::string given_name = ExtractFileName(given);
  std::string path = chosen.startsWith('/') ? "/" : "";
  for (const QString& part : chosen.split('/', Qt::SkipEmptyParts)) {
    const std::string bytes = EntryBytes(path, part, given_name);
    path += (path.empty() || path.back() == '/' ? "" : "/") + bytes;
  }
  return path;
}

// Qt reads a file name with double quotes in it as a list of quoted names
// ("Wakacje "Mazury" 2024.jpg" gives Mazury), and refuses to open a file whose
// name it cannot encode back. These dialogs choose one file, so the line is
// always one whole name, and the file is looked up by its bytes.
class OneFileDialog : public QFileDialog {
 public:
  // `given`: the path the dialog starts from, whose bytes a chosen name may take back.
  OneFileDialog(const QString& title, std::string given) : QFileDialog(nullptr, title), given_(std::move(given)) {
    setOption(DontUseNativeDialog);
  }

  // The chosen path in the file system's bytes; empty when there is none.
  std::string ChosenPath() const {
    const QString shown = Shown();
    return shown.isEmpty() ? std::string() : LocalPath(shown, given_);
  }

  // Opens in `folder` (may be empty) with `name` on the line. Qt cannot enter
  // a folder whose name it cannot encode back: then the whole path goes on the line.
  void Propose(const std::string& folder, const std::string& name) {
    std::error_code ec;
    const bool enterable = !folder.empty() && fs::is_directory(folder, ec);
    if (enterable && !Decoded(folder).contains(QChar::ReplacementCharacter)) {
      setDirectory(Decoded(folder));
      if (!name.empty()) selectFile(Decoded(name));
    } else if (!name.empty()) {
      selectFile(Decoded(enterable ? folder + "/" + name : name));
    }
  }

  // The open dialog's filter, whose first extension a typed name without one gets.
  void AddExtensionFrom(std::string filter) { extension_filter_ = std::move(filter); }

  void accept() override {
    if (!extension_filter_.empty()) CompleteTypedName();
    const QString shown = Shown();
    if (!QuotedLine() && !shown.contains(QChar::ReplacementCharacter)) return QFileDialog::accept();
    const std::string path = ChosenPath();
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      setDirectory(Decoded(path));
      if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->clear();
      return;
    }
    if (fileMode() == ExistingFile && !fs::exists(path, ec)) return QFileDialog::accept();  // Qt says so
    QDialog::accept();
  }

 private:
  const QLineEdit* Line() const { return findChild<QLineEdit*>("fileNameEdit"); }
  bool QuotedLine() const { return Line() && Line()->text().contains('"'); }
  // The chosen path as Qt shows it.
  QString Shown() const {
    if (QuotedLine()) return directory().absoluteFilePath(Line()->text());
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
  }

  // Qt's "file must exist" check reads the line as typed, so the extension
  // goes on the line first, as though the user had typed it: "scan" opens
  // scan.JPG instead of being refused.
  void CompleteTypedName() {
    QLineEdit* line = findChild<QLineEdit*>("fileNameEdit");
    if (!line || line->text().isEmpty()) return;
    const std::string typed = ChosenPath();
    std::error_code ec;
    if (typed.empty() || fs::exists(typed, ec)) return;
    const std::string found = WithDefaultExtension(typed, extension_filter_);
    if (found == typed || !fs::is_regular_file(found, ec)) return;
    QString text = line->text();
    if (text.endsWith('.')) text.chop(1);
    line->setText(text + Decoded(ExtractFileExt(found)));
  }

  std::string given_;
  std::string extension_filter_;
};

std::string FirstPattern(std::string_view patterns) {
  const StringList list = SplitToList(patterns, ";", true);
  return list.empty() ? std::string() : RemoveChars(list.front(), "*");
}

// "Pliki Excel (*.xlsx)" without its own pattern list: Qt adds the real one.
std::string WithoutPatternList(const std::string& description) {
  const std::size_t open = description.rfind('(');
  if (open == std::string::npos || !description.ends_with(')') || description.find('*', open) == std::string::npos)
    return description;
  return Trim(description.substr(0, open));
}

}  // namespace

std::string DefaultExtensionFromFilter(std::string_view filter) {
  const StringList fields = SplitToList(filter, "|", false);
  const std::string ext = FirstPattern(fields.size() > 1 ? fields[1] : std::string(filter));
  return !ext.empty() && ext[0] == '.' ? ext : std::string();
}

std::string ApplyDefaultExtension(const std::string& chosen, std::string_view filter) {
  if (filter.empty()) return chosen;
  const std::string ext = ExtractFileExt(chosen);
  if (!ext.empty() && ext != ".") return chosen;
  const std::string def = DefaultExtensionFromFilter(filter);
  if (def.empty()) return chosen;
  return chosen.substr(0, chosen.size() - ext.size()) + def;
}

std::string WithDefaultExtension(const std::string& chosen, std::string_view filter) {
  const std::string named = ApplyDefaultExtension(chosen, filter);
  std::error_code ec;
  if (named == chosen || fs::is_regular_file(named, ec)) return named;
  // The file may write its extension in another case: "scan.jpg" for ".JPG".
  const std::string ext = ExtractFileExt(named);
  const std::string stem = ExtractFileName(named.substr(0, named.size() - ext.size()));
  const std::string folder = ExtractFileDir(named);
  std::string found;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() == stem.size() + ext.size() && entry.starts_with(stem) &&
        UpperText(entry.substr(stem.size())) == UpperText(ext) && it->is_regular_file(ec) &&
        (found.empty() || entry < found))
      found = entry;
  }
  return found.empty() ? named : named.substr(0, named.size() - found.size()) + found;
}

int FilterIndexFor(std::string_view filter, std::string_view path) {
  if (filter.empty()) return 0;
  const std::string ext = UpperText(ExtractFileExt(path));
  const std::string upper = UpperText(filter);
  if (upper.find('|') == std::string::npos) return ("*" + ext) == upper ? 1 : 0;
  const StringList fields = SplitToList(upper, "|", false);
  for (std::size_t i = 1; i < fields.size(); i += 2)
    if ((fields[i] + ";").find("*" + ext + ";") != std::string::npos) return int(i / 2) + 1;
  return 0;
}

std::string QtNameFilters(std::string_view filter) {
  const StringList fields = SplitToList(filter, "|", false);
  if (fields.size() < 2) return std::string(filter);
  StringList out;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    // Qt matches case-sensitively on Linux: offer both spellings of each pattern.
    StringList patterns;
    for (const std::string& p : SplitToList(fields[i + 1], ";", true)) {
      patterns.push_back(LowerText(p));
      if (UpperText(p) != LowerText(p)) patterns.push_back(UpperText(p));
    }
    out.push_back(WithoutPatternList(fields[i]) + " (" + JoinList(patterns, " ") + ")");
  }
  return JoinList(out, ";;");
}

std::string FilterEntryExtension(std::string_view filter, int index) {
  const StringList fields = SplitToList(filter, "|", false);
  const std::size_t at = std::size_t(index - 1) * 2 + 1;
  if (index < 1 || at >= fields.size()) return {};
  const std::string ext = FirstPattern(fields[at]);
  return !ext.empty() && ext[0] == '.' ? ext : std::string();
}

bool AskToReplace(const std::string& path) {
  // "Nie" is the default, as in the desktops' own overwrite prompts: the save
  // dialog opens on the photo's own name, and Enter, Enter must not replace it.
  return AskYesNo("Plik " + ExtractFileName(path) + " już istnieje.\nCzy chcesz go zastąpić?", mbNo);
}

std::string OpenFileDialog(const std::string& filter, const std::string& initial, const std::string& title) {
  OneFileDialog dialog(Q(title.empty() ? "Otwórz" : title), initial);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!filter.empty()) dialog.setNameFilter(Q(QtNameFilters(filter)));
  std::error_code ec;
  if (!initial.empty() && fs::is_regular_file(initial, ec))
    dialog.Propose(ExtractFileDir(initial), ExtractFileName(initial));
  else if (!initial.empty() && fs::is_directory(initial, ec))
    dialog.Propose(initial, "");
  else if (!initial.empty())
    dialog.Propose("", initial);
  dialog.AddExtensionFrom(filter);
  if (Dialogs().Exec(dialog) != QDialog::Accepted) return {};
  const std::string chosen = dialog.ChosenPath();
  if (chosen.empty()) return {};
  // A file of that very name is the one chosen, with or without an extension.
  return fs::is_regular_file(chosen, ec) ? chosen : WithDefaultExtension(chosen, filter);
}

std::string SaveFileDialog(const std::string& filter, const std::string& proposed, const std::string& title) {
  OneFileDialog dialog(Q(title), proposed);
  // The overwrite question is ours, so it is Polish and goes through the dialog service.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  int index = 0;
  if (!filter.empty()) {
    dialog.setNameFilter(Q(QtNameFilters(filter)));
    index = FilterIndexFor(filter, proposed);
    const QStringList entries = Q(QtNameFilters(filter)).split(";;");
    if (index > 0 && index <= entries.size()) dialog.selectNameFilter(entries[index - 1]);
  }
  dialog.Propose(ExtractFileDir(proposed), ExtractFileName(proposed));
  std::error_code ec;
  for (;;) {
    if (Dialogs().Exec(dialog) != QDialog::Accepted) return {};
    std::string chosen = dialog.ChosenPath();
    if (chosen.empty()) return {};
    const std::string ext = ExtractFileExt(chosen);
    // A file of that very name is the one chosen: the photo "-reverse" is
    // saved over as "-reverse".
    if (!filter.empty() && (ext.empty() || ext == ".") && !fs::is_regular_file(chosen, ec)) {
      const QStringList entries = Q(QtNameFilters(filter)).split(";;");
      const int selected = int(entries.indexOf(dialog.selectedNameFilter())) + 1;
      const std::string add = FilterEntryExtension(filter, selected > 0 ? selected : 1);
      if (!add.empty()) chosen = chosen.substr(0, chosen.size() - ext.size()) + LowerText(add);
    }
    if (!fs::exists(chosen, ec)) return chosen;
    if (AskToReplace(chosen)) return chosen;
  }
}

}  // namespace plenvu
