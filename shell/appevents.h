// The idle command and the screen savers, which the application's event
// fetch and idle work (appevents.cpp) and the executor start.
#pragma once

#include <cstdint>

namespace qor {

class TCollection;

// The idle command: QORIDLE from the environment runs as command 11011;
// without one (or forced by command 11051) the topmost modal view ends
// with command 4, which with no dialog open ends the run.
void RunIdleCommand();
// A screen saver of List (heap strings): entry Index (-1: a random one);
// OfferSetup runs the saver set-up when the list is empty; HotCorner
// waits five idle rounds for the mouse to leave the top-right cell;
// Forced ignores a saver time of 0; DefaultSaver starts the matrix saver.
void RunScreenSaver(TCollection* List, int32_t Index, bool OfferSetup, bool HotCorner, bool Forced, bool DefaultSaver);
// The saver of the configured list after inactivity or from the hot corner.
void StartScreenSaver();
// The screen covered by the desktop's pattern until a key or a press.
void BlankUntilInput();

}  // namespace qor
