#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QTableWidget>

#include "framework/settings/props.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// A two-column grid of key and value over lines of the form key=value.
class TQelValueListEditor : public QTableWidget {
  Q_OBJECT
 public:
  explicit TQelValueListEditor(QWidget* parent = nullptr);

  void SetTitles(const std::string& key_title, const std::string& value_title);
  void SetLines(const StringList& lines);  // each split at its first "="
  StringList Lines() const;                // rows with an empty key and value are left out
  int ItemCount() const { return rowCount(); }
  std::string Key(int row) const;
  std::string Value(int row) const;
  void SetValue(int row, const std::string& value);

  // Keys may be edited, rows added (Down on the last row) and deleted (Ctrl+Delete).
  void SetKeyChangesAllowed(bool allowed);
  bool KeysEditable() const { return keys_editable_; }
  void SetReadOnly(bool read_only);
  bool ReadOnly() const { return read_only_; }
  // Per-key flags: "R" makes a row unselectable, a type code normalises its
  // edited value. Not owned; may be null.
  void SetFlags(const TProps* flags);
  const TProps* Flags() const { return flags_; }
  std::string FlagOf(int row) const;
  bool RowSelectable(int row) const;

  void MoveRowToTop(int row);
  int DataColumn() const { return keys_editable_ ? currentColumn() : 1; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ApplyItemFlags(int row);
  void AppendRow(const std::string& key, const std::string& value);

  bool keys_editable_ = false;
  bool read_only_ = false;
  const TProps* flags_ = nullptr;
};

// What an edit of a cell stores: line breaks become blanks (the settings file
// separates its entries by them), a key holding "=" is refused (nullopt), a
// value is normalised by its row's type code.
std::optional<std::string> CommittedCellText(int column, std::string_view typed, std::string_view type_code);

}  // namespace plenvu
