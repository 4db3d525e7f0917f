#pragma once

#include <cstdint>
#include <vector>

namespace plenvu {

// A list of 32-bit integers in the order they were added.
class TIntList {
 public:
  int Count() const { return int(items_.size()); }
  void Clear() { items_.clear(); }
  // Appends `value`; returns its index.
  int Add(std::int32_t value) {
    items_.push_back(value);
    return Count() - 1;
  }
  // Throws std::out_of_range outside 0..Count()-1.
  std::int32_t Item(int index) const { return items_.at(std::size_t(index)); }
  void SetItem(int index, std::int32_t value) { items_.at(std::size_t(index)) = value; }
  // Index of the first item equal to `value`; -1 when there is none.
  int IndexOf(std::int32_t value) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == value) return int(i);
    return -1;
  }

 private:
  std::vector<std::int32_t> items_;
};

}  // namespace plenvu
