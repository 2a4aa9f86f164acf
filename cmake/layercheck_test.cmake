# The layer check's own tests.
#
# On the small tree in layercheck-fixture/ with its own table it must name
# exactly these includes and fail.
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

# The tree in layercheck-order/, checked against the project's own table
# (copied beside it into WORK): the order of the folders as the table
# writes it. What each row lists is left out of the comparison, so a row
# that grows does not change what is expected; what is refused is.
file(REMOVE_RECURSE ${WORK})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/layercheck-order/ DESTINATION ${WORK})
file(COPY ${TABLE} DESTINATION ${WORK}/docs)
execute_process(COMMAND ${CHECK} ${WORK} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REGEX REPLACE " \\(layer rule, docs/architecture.md: [^)]*\\)" "" out "${out}")
set(want [=[
codecs/c.h:1: #include "ui/views/v.h": codecs/ may not include ui/views/
editor/e.cpp:3: #include "viewers/v.h": editor/ may not include viewers/
editor/e.cpp:4: #include "stray/s.h": stray/ has no row in the layer table of docs/architecture.md
highlight/h.h:2: #include "calc/k.h": highlight/ may not include calc/
panels/p.h:1: #include "fileops/f.h": panels/ may not include fileops/
shell/app/a.h:1: #include "shell/cmdline/l.h": shell/app/ may not include shell/cmdline/
shell/parts/p.h:1: shell/parts/ has no row in the layer table of docs/architecture.md: add the folder and what it may include
stray/s.cpp:1: stray/ has no row in the layer table of docs/architecture.md: add the folder and what it may include
8 include(s) against the layer rule
]=])
string(REGEX REPLACE "^\n" "" want "${want}")
if(NOT rc EQUAL 1 OR NOT out STREQUAL want)
  message(FATAL_ERROR "the order: exit code ${rc}, output:\n${out}\nwanted exit code 1 and:\n${want}")
endif()
