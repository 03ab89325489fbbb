// Creates the core managers of the game scene from the scene data, in the order creation needs.
#pragma once

#include <functional>

namespace lt {

class AdsM;
class GM;
class Scene;
class UIM;
struct GameData;

struct CoreManagers {
  UIM* ui = nullptr;
  AdsM* ads = nullptr;
  GM* gm = nullptr;
};

// Objects "UIM", "AdsM" and "GM" with the scene data applied. The game manager comes last: its
// creation reads the saved state into the interface manager and reads the boost slots, so those
// must already be live for Instance() to find them rather than make blank ones.
// `beforeGameManager` runs once the interface manager exists and before the game manager is
// created (the interface's widgets and tutorial hands are wired there).
CoreManagers CreateCoreManagers(Scene& scene, const GameData& data,
                                const std::function<void(UIM&)>& beforeGameManager = {});

}  // namespace lt
