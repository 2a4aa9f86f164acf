// The host's printing: a finished print file handed to the printer
// spooler (the application's command 3056). The spooler command is the
// value "Command" of the configuration file's section "Printer Defaults",
// read when a file is printed (the user's own text, as typed on the
// command line), followed by the file's host path quoted for the shell;
// empty or missing: lp, or lpr where only that is on the PATH. The file is erased
// once the spooler took it; a spooler that cannot be found or run, or
// that fails, gives text 14 with the file's name and leaves the file.
#pragma once

#include <string_view>

namespace qor {

// Hands FileName (a program path) to the spooler; true when it took it.
bool PrintFileOnHost(std::string_view FileName);

}  // namespace qor
