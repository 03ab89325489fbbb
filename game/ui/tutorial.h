// The six-step tutorial of a first launch: buy a car, tap the play field, raise the gate income,
// merge, size up, drag the camera. Its state is UIM's tutorialProgression, tutorialHands and
// tutorialInProgress; every completed step is saved under "TutorialProgression".
#pragma once

#include "core/game_types.h"

namespace lt {

class GameObject;
class UIM;

// Offers step `index`: when it is the current step, its pointer is shown and the gates pay
// nothing until the step is done. Offering it again only shows the pointer again.
void TriggerTutorialProgression(UIM& ui, int index);
// Whether the action of step `index` may run. After the tutorial every action may; during it only
// the current step's, which completes it: saved, pointer hidden, income back on, and steps 1 and 5
// offered at once after steps 0 and 4. The last step switches advertisements on for the buttons.
bool IncreaseTutorialProgression(UIM& ui, int index);
// The camera drag: completes step 5.
void TriggerCamera(UIM& ui);

// Builds one pointer per step under the canvas (hidden objects "Tutorial Hand <n>" pointing at the
// step's button or at the play field) and puts them in ui.tutorialHands.
void CreateTutorialHands(UIM& ui, GameObject& canvasObject);

}  // namespace lt
