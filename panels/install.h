// What the panels give the shell and the framework, set at start-up.
#pragma once

namespace qor {

// The shell's seams of the panels and the executor's panel services.
void InstallPanels();
// The framework's seams of the panels (after each reset of the framework).
void InstallPanelUiSeams();
// The dispatcher's rows this folder fills (PanelsSeams.Rows: the
// directory changes, the keys, the selections, the view modes).
void InstallPanelRows();
// What the panels keep for the whole run, freed at its end.
void DonePanels();

}  // namespace qor
