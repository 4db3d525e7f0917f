#include "framework/dialogs/file_dialogs.h"

#include <QFileDialog>

#include <filesystem>

#include "framework/dialogs/dialog_service.h"
#include "framework/text/file_names.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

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

std::string OpenFileDialog(const std::string& filter, const std::string& initial, const std::string& title) {
  namespace fs = std::filesystem;
  QFileDialog dialog(nullptr, Q(title.empty() ? "Otwórz" : title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!filter.empty()) dialog.setNameFilter(Q(QtNameFilters(filter)));
  std::error_code ec;
  if (!initial.empty() && fs::is_regular_file(initial, ec)) {
    dialog.setDirectory(Q(ExtractFileDir(initial)));
    dialog.selectFile(Q(ExtractFileName(initial)));
  } else if (!initial.empty() && fs::is_directory(initial, ec)) {
    dialog.setDirectory(Q(initial));
  } else if (!initial.empty()) {
    dialog.selectFile(Q(initial));
  }
  if (Dialogs().Exec(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  return ApplyDefaultExtension(files.front().toStdString(), filter);
}

std::string SaveFileDialog(const std::string& filter, const std::string& proposed, const std::string& title) {
  namespace fs = std::filesystem;
  QFileDialog dialog(nullptr, Q(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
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
  std::error_code ec;
  const std::string folder = ExtractFileDir(proposed);
  if (!folder.empty() && fs::is_directory(folder, ec)) dialog.setDirectory(Q(folder));
  dialog.selectFile(Q(ExtractFileName(proposed)));
  for (;;) {
    if (Dialogs().Exec(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    std::string chosen = files.front().toStdString();
    const std::string ext = ExtractFileExt(chosen);
    if (!filter.empty() && (ext.empty() || ext == ".")) {
      const QStringList entries = Q(QtNameFilters(filter)).split(";;");
      const int selected = int(entries.indexOf(dialog.selectedNameFilter())) + 1;
      const std::string add = FilterEntryExtension(filter, selected > 0 ? selected : 1);
      if (!add.empty()) chosen = chosen.substr(0, chosen.size() - ext.size()) + LowerText(add);
    }
    if (!fs::exists(chosen, ec)) return chosen;
    if (AskYesNo("Plik " + ExtractFileName(chosen) + " już istnieje.\nCzy chcesz go zastąpić?")) return chosen;
  }
}

}  // namespace plenvu
