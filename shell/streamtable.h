// The program's table of persistent types: every stream type number the
// program reads or writes, with the subsystem that defines its type. Each
// subsystem registers its own types with its registration function;
// RegisterAllStreamTypes calls them all, before anything is loaded, once
// per construction of the application (registering a record again is
// harmless). A number in the table belongs to exactly one subsystem, so no
// two subsystems can give it to different types; a type keeps its number
// as its `TypeNumber` beside it.
#pragma once

#include <cstdint>
#include <span>

namespace qor {

// The subsystems that define persistent types, by their numbers.
enum class TTypeOwner : uint8_t {
  Core = 1,
  Ui = 2,
  Shell = 3,
  Panels = 4,
  FileOps = 5,
  Archives = 6,
  Editor = 7,
  Viewers = 8,
  Help = 9,
  Tools = 11,
  Games = 12,
};

struct TStreamTypeEntry {
  int32_t Number;
  TTypeOwner Owner;
};

// The 191 numbers in the table's order.
std::span<const TStreamTypeEntry> StreamTypeTable();
// The owner of Number; false when the table has no such number.
bool StreamTypeOwner(int32_t Number, TTypeOwner& Owner);

// One subsystem's registration function, in the order the table first
// names each subsystem; a subsystem that is not built yet has none.
struct TTypeRegistration {
  TTypeOwner Owner;
  void (*Register)();
};
std::span<const TTypeRegistration> TypeRegistrations();

// Every subsystem's registration function, in that order.
void RegisterAllStreamTypes();

}  // namespace qor
