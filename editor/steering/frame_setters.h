#pragma once

#include <QObject>

#include <string_view>
#include <vector>

#include "engine/geometry/projection_frame.h"

class QWidget;

namespace plenvu {

class TForm1;
class TSetter;

// Corner setters move the frame's corners in symmetric pairs; fill setters
// tilt the mirrored fill at the left and right edges.
enum class FrameSetterKind { Corner, Fill };

struct FrameSetterSpec {
  const char* name;
  const char* hint;
  FrameSetterKind kind;
  // The setter's range and start value for a w-wide preview.
  void (*range)(int w, float& min, float& max, float& value0);
  // Its range follows the preview's width: set again, and the setter put back
  // to its start, whenever the preview is rebuilt.
  bool sizedByPreview;
  // Writes the points its value describes (corner setters).
  void (*apply)(ProjectionFrame& frame, float value, int w, int h);
};

const std::vector<FrameSetterSpec>& FrameSetterTable();

// The setters of the frame: `Setter_LN`, `Setter_RN`, `Setter_AN`,
// `Setter_LY`, `Setter_RY`, `SetterKUx0` and `SetterKUxw`, on the tool
// column's projection panel (or a panel of their own when it has none).
class FrameSetters : public QObject {
  Q_OBJECT
 public:
  explicit FrameSetters(TForm1& form);

  // Ends a gesture on a corner setter: the moves showed the warp of a toned
  // copy, so the whole preview is rendered again. Every gesture ends here,
  // also a click or a reset that the setter reports no finish for.
  void Settle();

  // Ranges and start values of the setters sized by the preview's width
  // (the corner setters), for a rebuilt preview; the others keep their values.
  void SetRanges(int w);
  TSetter* Setter(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitChange(const FrameSetterSpec& spec, TSetter& setter);
  void Change(const FrameSetterSpec& spec, TSetter& setter);
  void ShowCornerWarp();
  void ApplyRange(std::size_t index, int w);

  TForm1& form_;
  std::vector<TSetter*> setters_;
  // A corner setter moved the frame on the fast path since the last full render.
  bool unsettled_ = false;
};

}  // namespace plenvu
