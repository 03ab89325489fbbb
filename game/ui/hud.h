// The HUD at the top of the screen: money, cars on the road, seconds per car, income per minute and
// the traffic gauge, and the template of the floating income text, all wired into the interface
// manager.
#pragma once

namespace lt {

class GameObject;
class UIM;

void CreateHud(GameObject& canvas, UIM& ui);

}  // namespace lt
