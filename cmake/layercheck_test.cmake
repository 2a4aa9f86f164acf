# The layer check's own test: run on the small tree in layercheck-fixture/,
# it must name exactly these includes and fail.
execute_process(COMMAND ${CHECK} ${CMAKE_CURRENT_LIST_DIR}/layercheck-fixture
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
set(want [=[
low/x.h:3: #include "top/t.h": low/ may not include top/ (layer rule, docs/architecture.md: low/ may include low/internal/)
mid/a/a.h:4: #include "mid/b/b.h": mid/a/ may not include mid/b/ (layer rule, docs/architecture.md: mid/a/ may include low/)
mid/b/b.h:3: #include "low/internal/p.h": low/internal/ is private to low/ (layer rule, docs/architecture.md)
mid/c/c.h:1: mid/c/ has no row in the layer table of docs/architecture.md: add the folder and what it may include
top/t.cpp:4: #include "low/internal/p.h": low/internal/ is private to low/ (layer rule, docs/architecture.md)
5 include(s) against the layer rule
]=])
string(REGEX REPLACE "^\n" "" want "${want}")
if(NOT rc EQUAL 1 OR NOT out STREQUAL want)
  message(FATAL_ERROR "exit code ${rc}, output:\n${out}\nwanted exit code 1 and:\n${want}")
endif()
