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
