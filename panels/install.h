// What the panels give the shell and the framework, set at start-up.
#pragma once

namespace qor {

// The shell's seams of the panels and the executor's panel services.
void InstallPanels();
// The framework's seams of the panels (after each reset of the framework).
void InstallPanelUiSeams();
// What the panels keep for the whole run, freed at its end.
void DonePanels();

}  // namespace qor
