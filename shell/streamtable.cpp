/*
 * Keeps a fixed list that pairs stream type numbers with the subsystem owning them, and a second
 * list of registration functions. The two are joined only by the owner value: looking up a number
 * reads the first list and registers nothing, while registering walks the second and never
 * consults the numbers. Five subsystems are called directly or through seams alike, but those
 * behind ShellSeams need their seam filled before RegisterAllStreamTypes runs.
 */
#include "shell/streamtable.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/registry.h"
#include "shell/base/seams.h"
#include "shell/registry.h"
#include "ui/registry.h"

namespace qor {
namespace {

// One-letter names keep the table below readable; the unnamed namespace confines them to this
// source.
constexpr TTypeOwner C = TTypeOwner::Core, U = TTypeOwner::Ui, S = TTypeOwner::Shell, P = TTypeOwner::Panels,
                     F = TTypeOwner::FileOps, A = TTypeOwner::Archives, E = TTypeOwner::Editor,
                     V = TTypeOwner::Viewers, H = TTypeOwner::Help, T = TTypeOwner::Tools, G = TTypeOwner::Games;

// The order is not numeric, and neighbours may differ in owner: 17571 is Shell's but 17572 is
// Core's. So an owner can't be derived from a number range. The first appearance of an owner here
// also sets its place in kRegistrations.
constexpr TStreamTypeEntry kTable[] = {
    {20300, S}, {7356, A}, {7379, U}, {21, U}, {22, U}, {23, U}, {24, U}, {25, U}, {26, U}, {28, U}, {10, U},
    {11, U}, {29, U}, {12, U}, {47, U}, {13, U}, {14, U}, {34, U}, {15, U}, {33, U}, {35, U}, {27, U}, {5, U},
    {16, U}, {17, U}, {18, U}, {19, U}, {48, U}, {46, U}, {20, U}, {44, U}, {45, U}, {49, U}, {53, U}, {54, U},
    {55, U}, {58, U}, {59, U}, {70, U}, {71, U}, {3361, P}, {3364, P}, {30, U}, {31, U}, {32, U}, {3360, P},
    {3350, P}, {3351, P}, {3352, P}, {3353, P}, {3354, P}, {14354, P}, {20303, P}, {3600, V}, {3601, V},
    {3602, V}, {3603, V}, {3370, V}, {3371, V}, {3372, V}, {3373, V}, {3570, V}, {4090, S}, {4091, S},
    {10001, H}, {10000, H}, {17570, S}, {17571, S}, {17569, S}, {40, U}, {41, U}, {42, U}, {43, U}, {6340, E},
    {6341, E}, {6345, E}, {6342, E}, {50, C}, {16344, C}, {51, C}, {69, C}, {52, C}, {12336, C}, {1061, C},
    {15001, U}, {15002, U}, {15004, U}, {15005, U}, {15006, U}, {15008, U}, {15007, U}, {3332, P}, {3331, P},
    {3334, P}, {3330, P}, {3333, P}, {3335, P}, {3336, P}, {3337, P}, {6343, P}, {6346, P}, {6344, P}, {6361, S},
    {6362, S}, {81, U}, {82, U}, {1, U}, {2, U}, {3, U}, {7381, U}, {4, U}, {6, U}, {7, U}, {56, U}, {57, U},
    {17572, C}, {28013, U}, {28014, U}, {28015, U}, {28016, U}, {28017, S}, {28018, U}, {28000, U}, {28001, U},
    {28005, U}, {28002, U}, {28003, U}, {28004, U}, {28010, U}, {28011, U}, {28012, U}, {7380, U}, {4356, A},
    {4354, P}, {4355, P}, {4357, P}, {4358, A}, {6400, F}, {6402, F}, {6403, F}, {6404, F}, {6405, F}, {6406, F},
    {6401, F}, {6408, F}, {27003, T}, {27002, T}, {27004, T}, {910, T}, {911, T}, {912, T}, {9301, T}, {9302, T},
    {27100, T}, {27101, T}, {27000, S}, {27001, S}, {15549, V}, {15550, V}, {15551, V}, {15553, V}, {15552, V},
    {8332, T}, {7330, T}, {8330, T}, {5331, T}, {6374, G}, {6375, G}, {6376, G}, {6377, G}, {6378, G}, {6379, G},
    {6333, T}, {6334, T}, {6335, T}, {16336, T}, {6371, G}, {6372, G}, {6373, G}, {27110, H}, {27111, H},
    {27112, H}, {28019, V}, {28020, V}, {28021, V}, {28022, V}, {28023, V}, {28024, V}, {9305, U}, {3341, P},
    {3340, P}
};
// Adding or dropping an entry must change this count too. It checks the count alone, not a
// repeated number or a wrong owner.
static_assert(std::size(kTable) == 191);

// These wrappers give kRegistrations a constant address, while the seam itself is read only when
// the call is made.
void RegisterPanelTypes() { ShellSeams.Panels.RegisterTypes(); }
void RegisterViewerTypes() { ShellSeams.Viewers.RegisterTypes(); }
void RegisterHelpTypes() { ShellSeams.Help.RegisterTypes(); }
void RegisterEditorTypes() { ShellSeams.Editor.RegisterTypes(); }
void RegisterToolTypes() { ShellSeams.Tools.RegisterTypes(); }
void RegisterGameTypes() { ShellSeams.Games.RegisterTypes(); }

// The subsystems built so far.
constexpr TTypeRegistration kRegistrations[] = {
    {TTypeOwner::Shell, &RegisterShellTypes},
    {TTypeOwner::Ui, &RegisterUiTypes},
    {TTypeOwner::Panels, &RegisterPanelTypes},
    {TTypeOwner::Viewers, &RegisterViewerTypes},
    {TTypeOwner::Help, &RegisterHelpTypes},
    {TTypeOwner::Editor, &RegisterEditorTypes},
    {TTypeOwner::Core, &RegisterCoreTypes},
    {TTypeOwner::Tools, &RegisterToolTypes},
    {TTypeOwner::Games, &RegisterGameTypes},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const TStreamTypeEntry> StreamTypeTable() { return kTable; }

bool StreamTypeOwner(int32_t Number, TTypeOwner& Owner) {
  // Linear search where the first match wins; the parameter E hides the Editor constant of that
  // name.
  const auto* e = std::find_if(std::begin(kTable), std::end(kTable), [&](const auto& E) { return E.Number == Number; });
  // Owner stays untouched for an unknown number, so callers must test the result before using it.
  if (e == std::end(kTable)) return false;
  Owner = e->Owner;
  return true;
}

std::span<const TTypeRegistration> TypeRegistrations() { return kRegistrations; }

void RegisterAllStreamTypes() {
  // Register returns nothing, so no failure is reported from here.
  for (const TTypeRegistration& r : kRegistrations) r.Register();
}

}  // namespace qor
