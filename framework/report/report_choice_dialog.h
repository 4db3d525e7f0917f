#pragma once

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class QListWidget;

namespace plenvu {

// A column offered for export, ticked or not at the start.
struct TExportColumn {
  std::string name;
  bool ticked = true;
};

// What the user chose: the ticked columns (ascending), the format key and,
// for "PDF" only, landscape. An empty format or no column means no export.
struct TExportChoice {
  std::vector<int> selected;
  std::string format;
  bool landscape = false;
};

// The radio buttons' keys in their order on the dialog.
inline constexpr std::string_view kExportFormatKeys[] = {"PDF", "XLS", "HTMLXLS", "HTM", "XML", "TXT", "CLIPB"};

// The choice from the dialog's state: "XLS" becomes "XLST" with text cells
// ticked; landscape counts only for "PDF".
TExportChoice ExportChoiceFrom(const std::vector<bool>& ticked, std::string_view checkedKey, bool landscapeTicked,
                               bool textCellsTicked);

// "Kolumny raportu": the column list with its tick menu, the formats and the
// two options. Controls are named by their keys ("CLB", "PDF" ... "CLIPB", "oPDF", "XLST").
class TExportChoiceForm : public QDialog {
  Q_OBJECT
 public:
  explicit TExportChoiceForm(const std::vector<TExportColumn>& columns);
  TExportChoice Choice() const;
  QListWidget* Columns() const { return list_; }
  void SetAllTicked(bool ticked);

 private:
  QListWidget* list_ = nullptr;
};

// Shows the dialog through the dialog service; cancelled or failed: no columns.
TExportChoice ExportChoiceDialog(const std::vector<TExportColumn>& columns);

}  // namespace plenvu
