#include "vcl/core/screen_fit.h"

namespace {

int MoveIntoSpan(int start, int length, int areaStart, int areaLength) {
  if (start + length > areaStart + areaLength) start = areaStart + areaLength - length;
  if (start < areaStart) start = areaStart;
  return start;
}

}  // namespace

Bounds MoveInto(const Bounds& window, const Bounds& area) {
  return {MoveIntoSpan(window.left, window.width, area.left, area.width),
          MoveIntoSpan(window.top, window.height, area.top, area.height), window.width, window.height};
}

Bounds CentreIn(const Bounds& window, const Bounds& area) {
  const Bounds centred{area.left + (area.width - window.width) / 2, area.top + (area.height - window.height) / 2,
                       window.width, window.height};
  return MoveInto(centred, area);
}
