// GraphicsCheckScene: a still scene for looking at what the graphics settings change, and the
// script commands that change them the way the settings window does.
//
// A grey floor lit by a shadow-casting sun, a block floating over it (its shadow falls round
// "ShadowSpot", an undrawn marker on the floor), a glowing sphere that blooms, a particle fountain
// and a thin slanted bar whose edges show the anti-aliasing. The main camera carries the bloom.
//
// Script commands (window runs):
//   graphicscheck                      load the scene (the settings are loaded once, as a game scene does)
//   graphics <quality> <shadows 0|1> <bloom>   set GraphicsQuality, Shadows and Bloom and apply them
//   frametime <frames>                 draw that many frames without the frame cap and print the mean
#pragma once

namespace backend {

void RegisterGraphicsCheckCommands();

}  // namespace backend
