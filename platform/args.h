// The program's command-line arguments, as code page 866 text.
#pragma once

#include <string>
#include <vector>

namespace qor::os {

// Called once by main (and by tests that run the main body).
void SetProgramArgs(int Argc, const char* const* Argv);
void SetProgramArgs(std::vector<std::string> Args);  // already code page 866; [0] is the program

int ParamCount();
// Argument I (1-based); 0 is the program file as it was started.
std::string ParamStr(int I);
// Argument I as the host gave it (its bytes; a file name in it is a host
// path).
std::string HostParamStr(int I);
// The full host path of the running executable.
std::string ExecutablePath();

}  // namespace qor::os
