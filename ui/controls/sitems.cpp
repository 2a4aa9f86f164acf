/*
 * Builds and counts chains of string records and moves their strings into a collection.
 */
#include "ui/controls/sitems.h"

#include "core/collect.h"

namespace qor {

TSItem* NewSItem(std::string_view Str, TSItem* ANext) { return new TSItem{NewStr(Str), ANext}; }

int32_t SItemCount(const TSItem* List) {
  int32_t n = 0;
  for (; List; List = List->Next) ++n;
  return n;
}

void SItemsToCollection(TCollection* Coll, TSItem* List) {
  while (List) {
    TSItem* next = List->Next;
    // A string the collection does not accept is freed here with its record.
    if (!Coll || !Coll->AtInsert(Coll->Count, List->Value)) DisposeStr(List->Value);
    delete List;
    List = next;
  }
}

}  // namespace qor
