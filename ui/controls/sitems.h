// The string-item chains that clusters, drop-down lists and text-line
// lists are built from: nested NewSItem calls make a chain in one
// expression, and the control takes its strings over.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TCollection;

struct TSItem {
  PString Value = nullptr;
  TSItem* Next = nullptr;
};

// A record with a heap copy of Str before ANext.
TSItem* NewSItem(std::string_view Str, TSItem* ANext);
int32_t SItemCount(const TSItem* List);
// Every item's string appended to Coll in the chain's order (Coll takes
// the strings over); the records are freed. Without Coll the strings go
// with them.
void SItemsToCollection(TCollection* Coll, TSItem* List);

}  // namespace qor
