// WindowCheckScene: a scene that shows everything the window draws, for the window test and for
// a quick look by eye (script command "checkscene").
//
// Space sky with fog and bloom; a row of primitives (a cube, an emissive sphere, a glowing hot
// cylinder, a half-dissolved torus, a glass cone), a fighter model, a ring of instanced
// asteroids, a line, a laser beam, a trail behind an orbiting probe and a particle fountain.
// Over it a panel "Canvas/Panel" with an English and a Russian text, a rich text with inline
// sprites, a text faded by a canvas group, a cooldown ring, a sprite icon, a clipped scroll view and the button
// "Canvas/Panel/Fire", which turns green, relabels itself and plays a click when pressed.
#pragma once

namespace backend {

/// Replaces the active scene with the check scene (call between frames).
void LoadWindowCheckScene();

}  // namespace backend
