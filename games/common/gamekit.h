// What every game window shares: the commands and texts of its buttons, the
// clock its steps are timed by, the checks a board makes before it steps,
// the title it answers, Esc closing its window, and the keys it passes on
// to the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/screen/events.h"

namespace qor {

class TButton;
class TView;
class TWindow;
struct TRect;

// The commands of the game windows' buttons.
enum : uint32_t {
  cmGameSetup = 19001,   // setup or options; Gomoku: the hint
  cmGameFame = 19004,    // the hall of fame; Gomoku: auto play
  cmGameNew = 11025,     // a new game
  cmGamePlace = 11047,   // Gomoku: place a stone
};

// The texts the game windows share.
enum : int32_t {
  kGameNewText = 376,       // the new-game button
  kGameSetupText = 377,     // the setup or options button
  kGameFameText = 378,      // the hall-of-fame button
  kGamePauseText = 379,     // the pause button
  kGameLeaderText = 380,    // the side panel: the best record's name
  kGameBestText = 381,      // the side panel: the heading of the best record
  kGameBestScoreText = 384, // the side panel: the best record's score
  kGameScoreText = 387,     // the side panel: the score
  kGameStatusText = 388,    // the side panel: its heading
  kGameOverText = 392,      // "game over" with the score
  kFameDamagedText = 393,   // a hall-of-fame file that cannot be used, by name
  kFameDefaultName = 949,   // the name a new record is preset with
};

// The clock of the timed games: tenths of a millisecond from the 64-bit
// monotonic clock, so no comparison of step times wraps.
int64_t StepTime();
// Hundredths of a second from the same clock, for elapsed game times.
int64_t ElapsedHundredths();

// A board may step: not while the application shows the user screen.
bool BoardMayStep();

// Command 3028: copies Title into the string the info points to; true
// when E was that request (the event is left as it is).
bool AnswerTitle(const TEvent& E, std::string_view Title);
// The window that holds V, nil when none does.
TWindow* WindowOf(TView* V);
// Sends the close command to W: at once to a modal window, through the
// event queue to any other (which would be freed under its own handler).
void PostClose(TWindow* W);
// The same for the window that holds V.
void CloseWindowOf(TView* V);
// A key with a character that the board does not use goes to the command
// line view; true when it took it (E is then handled).
bool PassToCommandLine(TEvent& E);
// A button whose press puts the key Key (bfKey).
TButton* NewKeyButton(const TRect& Bounds, std::string_view Title, uint32_t Key);
// A button titled by language text Text that sends Command.
TButton* NewTextButton(const TRect& Bounds, int32_t Text, uint32_t Command);
// A game that exists once: while its board (or window) V is open, its
// window is selected and the answer is true.
bool SelectOpenGame(TView* V);
// The text of a key button: the glyph between Pad blanks on either side.
std::string KeyButtonTitle(char Glyph, int Pad);

// The rows of a side panel's single-line box Width wide, for MoveCStr:
// the top border with Heading centred, a row of Text (its "~" marks kept,
// cut or padded to the inside) between the sides, the bottom border.
std::string PanelTop(std::string_view Heading, int32_t Width);
std::string PanelRow(std::string_view Text, int32_t Width);
std::string PanelBottom(int32_t Width);

}  // namespace qor
