#pragma once

#include <optional>
#include <string>
#include <utility>
#include <thread>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "engine/bitmap32.h"

namespace plenvu {

// The photo path as the window opens it: absolute, from the folder the
// program was started in, without "." and ".." steps.
std::string AbsolutePhotoPath(const std::string& path);

// The photo named on the command line, read and decoded on a thread of its
// own from the program's first moments, while Qt starts and the window is
// built; the window takes it where it would have opened the photo itself, and
// a failure surfaces there, as that opening's own.
class PhotoPreload {
 public:
  // Starts only for a regular file: a FIFO would hold the reading thread, and
  // whatever is no file the window refuses by name before it opens anything.
  // Without a thread to be had, nothing starts and the window reads the file.
  explicit PhotoPreload(const std::string& path);
  // Stops a decoding that nobody took (the start-up ended first) and waits
  // for its thread.
  ~PhotoPreload();
  PhotoPreload(const PhotoPreload&) = delete;
  PhotoPreload& operator=(const PhotoPreload&) = delete;

  // Whether it holds, or is making, the photo at this absolute path.
  bool Holds(const std::string& absolutePath) const;
  // The photo's size as its decoder allocated it, for a photo whose rows
  // come upright one after another (a JPEG not turned by its EXIF
  // orientation); waits until the decoder gets there. Nothing for any other
  // photo, or when its decoding failed first.
  std::optional<std::pair<int, int>> RowsSize();
  // Starts making the picture that ScaleAreaAverage would make of the photo
  // at width x height, on a thread of its own that follows the decoder's
  // rows, so that it is ready with the photo (Take waits for it too); the
  // rows it has not reached when the photo is whole, which a decoding in bands
  // tells of at its end, are shared with helper threads. After RowsSize gave
  // a size.
  void ReduceAlong(int width, int height);

  // Waits for the thread, then is LoadImageFile(path, sourceExif): the
  // picture or the very failure that would have been thrown, the EXIF read
  // on the calling thread. Once; Holds is false afterwards.
  Bitmap32 Take(SourceExif& sourceExif);
  // After Take: the picture ReduceAlong was asked for, when it was made
  // whole; empty otherwise.
  Bitmap32 TakeReduced();

 private:
  std::string path_;  // empty when nothing started or it was taken
  ReadImageFile read_;
  DecodedRows rows_;
  Bitmap32 reduced_;
  // Stopped and joined after the decoding, whose failure or stop it waits for.
  std::jthread follower_;
  // Last, so that it is stopped and joined before what it writes goes.
  std::jthread thread_;
};

}  // namespace plenvu
