// WindowScriptCommands: input-script commands that only a window can carry out.
//
//   screenshot <file>   saves the last finished frame as a PNG (kept if the host has one already)
//   click <path>        the mouse clicks the element's centre, through the window's event queue
//   touch <path>        a finger taps the element's centre, through the window's event queue
//   rect <path>         prints "rect <path> x y w h": what the element draws, screen pixels
//   bounds <path>       prints "bounds <path> x y w h": the object's drawn bounds on screen
//   text <path>         prints "text <path>: <text>": the element's text
//   stats               prints what the last frame drew
//   audio               prints the sound device's driver, frames mixed and loudest sample
//   checkscene          replaces the scene with the window check scene
// Screen rectangles are pixels from the bottom-left corner, like the game's input.
#pragma once

namespace backend {

void RegisterWindowScriptCommands();

}  // namespace backend
