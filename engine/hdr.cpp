#include "engine/filters.h"

namespace plenvu {

float LocalContrastAt(const TmatrixHSV&, int, int) { return 0.0f; }
void LocalContrastPlane(const TmatrixHSV& plane, TMatrix& out, const std::function<void(int, int)>&) {
  out.Resize(plane.Width(), plane.Height());
  out.Fill(0.0f);
}
void HdrTonePass(TmatrixHSV&, float, TMatrix&, EngineHost&) {}

}  // namespace plenvu
