/*
 * Drives report export. ExportTable, ExportFromListView and ExportFromDataSet each collect column
 * names, ask ExportChoiceDialog, and build a TStrings2D with only the chosen columns.
 * ExportFormatDispatch looks up the format, asks for a path when the format has a file filter, and
 * calls WriteReport under a wait cursor; WriteReport picks the writer for the key. Guarded turns
 * an exception into an error box and false, except AbortCommand.
 */
#include "framework/report/report_export.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "framework/dialogs/file_dialogs.h"
#include "framework/text/file_names.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/report/report_html.h"
#include "framework/report/report_print.h"
#include "framework/report/report_text.h"
#include "framework/report/report_xlsx.h"
#include "framework/report/report_xml.h"

namespace plenvu {
namespace {

constexpr std::string_view kSpreadsheetFilter = "Pliki Excel (*.xlsx)|*.xlsx|Pliki Excel (*xls)|*.xls";
// The keys include XLST, which ExportChoiceFrom produces from XLS. An empty filter means no file
// dialog (CLIPB), and an empty extension leaves the proposed name as it is.
constexpr TExportFormat kFormats[] = {
    {"PDF", ".pdf", "Pliki PDF (*.pdf)|*.pdf"},
    {"XLS", "", kSpreadsheetFilter},
    {"XLST", "", kSpreadsheetFilter},
    {"HTMLXLS", ".XLS", kSpreadsheetFilter},
    {"HTM", ".html", "Pliki stron internetowych (*.html)|*.HTM;*.html"},
    {"XML", ".xml", "Pliki XML (*.xml)|*.xml"},
    {"TXT", ".txt", "Pliki tekstowe (*.txt)|*.txt"},
    {"CLIPB", "", ""},
};
constexpr int kPdfFontSize = 10;

// Restores the cursor in its destructor, so the cursor also comes back when a writer throws.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

TReportRequest MakeRequest(const std::string& title, bool withDate, const std::string& footer) {
  // The date text is filled in only when withDate is set.
  return {title, withDate ? CurrentDateText() : std::string(), footer, ApplicationTitle()};
}

std::vector<TExportColumn> AllTicked(StringList names) {
  std::vector<TExportColumn> out;
  for (std::string& n : names) out.push_back({std::move(n), true});
  return out;
}

// Runs an export road; a failure becomes an error box, never an exception in the event loop.
template <class Road>
bool Guarded(Road road) {
  try {
    return road();
  } catch (const AbortCommand&) {
    throw;
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  return false;
}

}  // namespace

const TExportFormat* FindExportFormat(std::string_view key) {
  for (const TExportFormat& f : kFormats)
    if (f.key == key) return &f;
  return nullptr;
}

std::string ProposedFileName(const std::string& name, std::string_view extension) {
  if (extension.empty()) return name;
  // The extension that ExtractFileExt reports is cut off and the new one appended in its place.
  return name.substr(0, name.size() - ExtractFileExt(name).size()) + std::string(extension);
}

// Returns false only for an unknown key. path is empty for CLIPB, which writes to the clipboard.
bool WriteReport(std::string_view format, const TReportRequest& request, const TStrings2D& table,
                 const std::string& path, bool landscape, const TAskYesNo& ask) {
  if (format == "PDF")
    PrintStrings2D(request, table, landscape, path, true, kPdfFontSize);
  else if (format == "XLS" || format == "XLST")
    WriteReportXlsx(request, table, path, format == "XLST");
  else if (format == "HTMLXLS")
    WriteReportSpreadsheetHtml(request, table, path);
  else if (format == "HTM")
    WriteReportHtml(request, table, path);
  else if (format == "XML")
    WriteReportXml(request, table, path, ask);
  else if (format == "TXT")
    WriteReportText(request, table, path);
  else if (format == "CLIPB")
    QGuiApplication::clipboard()->setText(QString::fromStdString(ReportClipboardText(request, table)));
  else
    return false;
  return true;
}

bool ExportFormatDispatch(const TReportRequest& request, const std::string& fileName, bool landscape,
                          std::string_view format, const TStrings2D& table) {
  const TExportFormat* f = FindExportFormat(format);
  if (!f) return false;
  std::string path;
  if (!f->filter.empty()) {
    path = SaveFileDialog(std::string(f->filter), ProposedFileName(fileName, f->extension));
    // An empty path means the file dialog was cancelled: nothing is written.
    if (path.empty()) return false;
  }
  // The wait cursor starts after the file dialog, so it covers only the writing.
  WaitCursor wait;
  return WriteReport(format, request, table, path, landscape, [](const std::string& q) { return AskYesNo(q); });
}

bool ExportTable(const std::string& title, const std::string& fileName, bool withDate, const std::string& footer,
                 const TStrings2D& table) {
  return Guarded([&] {
    StringList names;
    for (int c = 0; c < table.ColCount(); ++c) names.push_back(table.ColName(c));
    const TExportChoice choice = ExportChoiceDialog(AllTicked(std::move(names)));
    // An empty selection covers cancel, failure and a missing format, since ExportChoiceDialog
    // returns an empty choice for all three.
    if (choice.selected.empty()) return false;
    TStrings2D chosen;
    // The copy keeps only the chosen columns, in ascending order.
    chosen.CopyColumns(table, choice.selected);
    return ExportFormatDispatch(MakeRequest(title, withDate, footer), fileName, choice.landscape, choice.format,
                                chosen);
  });
}

bool ExportFromGrid(const std::string& title, const std::string& fileName, bool withDate, const std::string& footer,
                    const TValueListGrid& grid) {
  TStrings2D table;
  FillFromValueList(table, grid);
  // The grid is converted to a table and then takes the same path as any other table.
  return ExportTable(title, fileName, withDate, footer, table);
}

bool ExportFromListView(const std::string& title, const std::string& fileName, bool withDate,
                        const std::string& footer, const TListViewData& view) {
  return Guarded([&] {
    StringList names;
    for (const TListViewColumn& c : view.columns) names.push_back(c.caption);
    const TExportChoice choice = ExportChoiceDialog(AllTicked(std::move(names)));
    if (choice.selected.empty()) return false;
    TStrings2D table;
    // Every column was offered, so the dialog's indices are the view's column indices.
    FillFromListView(table, view, choice.selected);
    return ExportFormatDispatch(MakeRequest(title, withDate, footer), fileName, choice.landscape, choice.format,
                                table);
  });
}

bool ExportFromDataSet(const std::string& title, const std::string& fileName, bool withDate,
                       const std::string& footer, const TFieldTextFn& text, const TRecordSource& source) {
  return Guarded([&] {
    // Only visible columns are offered; the choice is mapped back to the fields.
    StringList names;
    std::vector<int> visible;
    const auto& fields = source.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].visible) {
        names.push_back(fields[i].title);
        visible.push_back(int(i));
      }
    const TExportChoice choice = ExportChoiceDialog(AllTicked(std::move(names)));
    if (choice.selected.empty()) return false;
    std::vector<int> selected;
    // Positions in the dialog are mapped back to field indices. With fields 0, 2 and 3 visible,
    // picking positions 1 and 2 gives fields 2 and 3.
    for (int k : choice.selected) selected.push_back(visible[k]);
    TStrings2D table;
    FillFromDataSet(table, source, text, selected);
    return ExportFormatDispatch(MakeRequest(title, withDate, footer), fileName, choice.landscape, choice.format,
                                table);
  });
}

}  // namespace plenvu
