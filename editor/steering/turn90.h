#pragma once

#include "editor/preview_size.h"
#include "engine/bitmap32.h"
#include "platform/system.h"

namespace plenvu {

class TForm1;

// The picture turned by a quarter: counter-clockwise (x, y) goes to
// (y, W-1-x), clockwise to (H-1-y, x).
Bitmap32 TurnedBy90(const Bitmap32& picture, bool counter_clockwise);

// The preview size after a turn or in the small-window mode: like start-up's,
// but without its 430-pixel test.
PreviewSize RebuiltPreviewSize(int photo_width, int photo_height, const MonitorRect& monitor, int frame_height,
                               bool small_window, int column_width = 0);

// Everything sized by the preview, made again for the photo as it now is, or
// for `photo` when given, which then becomes the photo (its old one is left
// in `photo`): view, bitmaps, frame, setters, crop, frame window, with one full
// render. Short of memory, it throws with the photo and the preview's bitmaps
// as they were, for the event boundary to put the window's values back.
void RebuildPreview(TForm1& form, Bitmap32* photo = nullptr);

// "Obróć w lewo" / "Obróć w prawo": turns the loaded photo, clears rotation
// and projection and rebuilds the preview.
void sbRotate90Click(TForm1& form, bool counter_clockwise);
// "małe okno programu": the preview at most 600 pixels high while sb_BS is down.
void sb_BSClick(TForm1& form);

// The buttons of both commands, on the status bar.
void BuildTurnButtons(TForm1& form);

}  // namespace plenvu
