#pragma once

#include <QPixmap>
#include <QSize>

#include <vector>

namespace plenvu {

// Pictures of one size, by index: the list view's row and sub-item images.
class TImageList {
 public:
  TImageList(int width, int height) : size_(width, height) {}
  QSize Size() const { return size_; }
  int Count() const { return int(images_.size()); }
  // Scaled to the list's size; returns the new image's index.
  int Add(const QPixmap& image) {
    images_.push_back(image.size() == size_ ? image : image.scaled(size_));
    return Count() - 1;
  }
  // A null pixmap for an index outside the list (as -1, "no image").
  QPixmap Image(int index) const {
    return index >= 0 && index < Count() ? images_[std::size_t(index)] : QPixmap();
  }

 private:
  QSize size_;
  std::vector<QPixmap> images_;
};

}  // namespace plenvu
