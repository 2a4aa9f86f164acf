// The file choice pop-up: the files of one directory that match a mask
// list, offered as a small menu with hot keys; the palette files use it.
#pragma once

#include <string_view>

#include "core/strtypes.h"

namespace qor {

// Offers the files of Dir (with its trailing separator) that are not empty
// and whose name matches Mask (a ';' list, '-' items excluding), in
// directory order, each shown as CapitalizeName gives it and cut to 40
// characters, prefixed with the hot keys 1-9, 0 and A-Z when WithHotkeys is
// set. The file CurName (case ignored) is the default item. BackChosen and
// SpaceChosen set on entry add the items of language texts 1037 (key
// Backspace) and 1036 (key Space) before the files; on return they tell
// whether that item was chosen. Answers the full name of the file chosen,
// or "". The box runs modally in the application, between its first and
// last rows, and scrolls when the files do not fit.
String FileChoiceMenu(std::string_view Dir, std::string_view Mask, std::string_view CurName, bool WithHotkeys,
                      bool& SpaceChosen, bool& BackChosen);

// The first character and every one after a character that is not an ASCII
// letter upper-cased (national upper-case table), the other ASCII capitals
// lowered: "MY_PALETTE.PAL" gives "My_Palette.Pal", "blue2x.pal" "Blue2X.Pal".
String CapitalizeName(std::string_view S);

}  // namespace qor
