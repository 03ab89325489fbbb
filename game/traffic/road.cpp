// Road: taking the path of a lane when it first becomes active.
#include "traffic/road.h"

#include "platform/log.h"

namespace lt {
namespace {
uint64_t g_pathTakes = 0;
}  // namespace

void Road::OnEnable() {
  // A road made in code is enabled before its waypoints are set; its maker calls TakePath.
  if (!taken_ && !path.wps.empty()) TakePath();
}

void Road::TakePath() {
  if (path.wps.size() < 2)
    LT_LOG_ERROR("Road \"{}\" needs at least 2 waypoints, has {}", gameObject().name, path.wps.size());
  tween = Path(path.wps, PathSettings{path.type});
  pathLength = tween.Length();
  taken_ = true;
  pathTake_ = ++g_pathTakes;
}

}  // namespace lt
