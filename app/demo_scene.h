// A stand-in scene until the game's own exists: lit shapes on a green ground and a text overlay.
#pragma once

namespace lt {
class Engine;
}

namespace lt::app {

// Builds the demo scene into the engine's (empty) scene: a ground plane, boxes, cylinders, a
// sphere, a cone, a capsule and a glowing marker, a camera tagged "MainCamera" looking down at
// them at an angle, and a canvas with a title line and a frame counter.
void BuildDemoScene(Engine& engine);

}  // namespace lt::app
