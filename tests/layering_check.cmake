# The include rules of the folders: cmake -DSOURCE=<top of the tree> -P
# layering_check.cmake lists every #include that breaks one and fails.
# The libraries enforce the same rules at link time where they can
# (qelsim/CMakeLists.txt); this check also catches a header-only use.
#
# forbid(FILES globs under SOURCE... INCLUDES regex): the files must not
# include what the regex matches.
set(_broken "")
function(forbid)
  cmake_parse_arguments(ARG "" "INCLUDES;EXCEPT" "FILES" ${ARGN})
  list(TRANSFORM ARG_FILES PREPEND ${SOURCE}/)
  file(GLOB _files ${ARG_FILES})
  foreach(_f ${_files})
    file(STRINGS ${_f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(_i ${_includes})
      if(_i MATCHES "${ARG_INCLUDES}" AND NOT (ARG_EXCEPT AND _i MATCHES "${ARG_EXCEPT}"))
        file(RELATIVE_PATH _rel ${SOURCE} ${_f})
        string(STRIP "${_i}" _i)
        list(APPEND _broken "${_rel}: ${_i}")
      endif()
    endforeach()
  endforeach()
  set(_broken ${_broken} PARENT_SCOPE)
endfunction()

# The library of the batch programs uses none of the programs; its
# subsystems use only those below them.
forbid(FILES diviva/*/* INCLUDES "\"(qelpre|qelsim|gui)/")
forbid(FILES diviva/fortio/* INCLUDES "\"diviva/(util|linalg|newton|pchip|limex|dassl|eulex|physchem|ildm|grovix|continuation|problem)/")
forbid(FILES diviva/util/* INCLUDES "\"diviva/(linalg|newton|pchip|limex|dassl|eulex|physchem|ildm|grovix|continuation|problem)/")
forbid(FILES diviva/linalg/* INCLUDES "\"diviva/(newton|pchip|limex|dassl|eulex|physchem|ildm|grovix|continuation|problem)/")
# The species and mechanism readers of physchem read sections of the problem
# file, whose records are described once in diviva/problem/fort3.h: that
# description (which includes nothing of ours) is all of problem/ they see.
forbid(FILES diviva/physchem/* INCLUDES "\"diviva/(linalg|newton|pchip|limex|dassl|eulex|ildm|grovix|continuation)/")
forbid(FILES diviva/physchem/* INCLUDES "\"diviva/problem/[^\"]*\"" EXCEPT "\"diviva/problem/fort3.h\"")
# The programs use the library, not each other.
forbid(FILES qelpre/* qelpre/*/* INCLUDES "\"(qelsim|gui)/")
forbid(FILES qelsim/* qelsim/*/* INCLUDES "\"(qelpre|gui)/")
# The reading layer of the preprocessor uses none of the steps that use it:
# no header of qelpre/ outside qelpre/input/, whatever its name.
forbid(FILES qelpre/input/* INCLUDES "\"qelpre/[^/\"]+\"")
# The engine: the common part uses none of the folders; the models use only
# the common part, the output only the models, the time loops both; the
# manifold stages use neither the models, the output nor the time loops.
forbid(FILES qelsim/manifold/* INCLUDES "\"qelsim/(reactor|output|timeloop)/")
forbid(FILES qelsim/reactor/* INCLUDES "\"qelsim/(output|timeloop|manifold)/")
forbid(FILES qelsim/output/* INCLUDES "\"qelsim/(timeloop|manifold)/")
forbid(FILES qelsim/timeloop/* INCLUDES "\"qelsim/manifold/")
forbid(FILES qelsim/blocks.* qelsim/chemlink.* qelsim/files.* qelsim/sensset.* qelsim/program.h qelsim/units.h qelsim/manifold_stages.h
             qelsim/stats.h
       INCLUDES "\"qelsim/(reactor|output|timeloop|manifold)/")
# The front end reads its Config text through the preprocessor's reading
# layer (qelpre/input), and uses no step of either program.
forbid(FILES gui/* gui/*/* INCLUDES "\"qelpre/" EXCEPT "\"qelpre/input/")
forbid(FILES gui/* gui/*/* INCLUDES "\"qelsim/")
# The front end: core <- widgets <- pages <- window.
forbid(FILES gui/core/* INCLUDES "\"gui/(widgets|pages|window)/")
forbid(FILES gui/widgets/* INCLUDES "\"gui/(pages|window)/")
forbid(FILES gui/pages/* INCLUDES "\"gui/window/")

if(_broken)
  list(JOIN _broken "\n  " _text)
  message(FATAL_ERROR "Includes that break the folders' rules:\n  ${_text}")
endif()
message(STATUS "Every include keeps the folders' rules")
