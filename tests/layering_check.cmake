# The include rules of the folders: cmake -DSOURCE=<top of the tree> -P
# layering_check.cmake lists every #include that breaks one and fails.
# The libraries enforce the same rules at link time where they can
# (qelsim/CMakeLists.txt, qelpre/CMakeLists.txt); this check also catches a
# header-only use.
#
# A rule is about the file that the compiler includes, not about how the
# include line spells it: each include is resolved as the compiler resolves
# it (a quoted name first beside the including file, then under the include
# root, the top of the tree; an angled name under the include root only),
# with "..", "." and doubled slashes taken out, and the rules look at the
# resolved path relative to the top of the tree.  An include that resolves
# to no file of the tree (a standard or system header) is left alone.  An
# include written through a macro (#include NAME) is resolved through every
# "#define NAME "file"" (or <file>) of the code's folders (_code_folders);
# one whose macro no such line defines, or whose line names its file in
# any other way, is named as an include the check cannot resolve, and the
# check fails.
#
# forbid(FILES globs under SOURCE... INCLUDES regex [EXCEPT regex]): the
# files must not include a file of the tree whose path (relative to SOURCE,
# e.g. "qelpre/genmec.h") the INCLUDES regex matches, unless EXCEPT does.
# A glob that ends in "/*" takes every file under its folder, in its
# subfolders too (a header in qelpre/input/sub/ is of the reading layer).
cmake_minimum_required(VERSION 3.20)  # cmake_path, IN_LIST
set(_broken "")
get_filename_component(_root "${SOURCE}" ABSOLUTE)
cmake_path(SET _root NORMALIZE "${_root}")
string(REGEX REPLACE "(.)/+$" "\\1" _root "${_root}")
# The folders of the code, where a macro that an include line names is
# looked for.
set(_code_folders diviva qelpre qelsim gui)
set(_unresolved "")

# The path relative to the top of the tree of the file that `spelt` (the
# text between the quotes or the angle brackets) names from `file`, in
# `out`; empty when it names no file of the tree.
function(resolved_include out file spelt angled)
  set(_candidates "")
  if(NOT angled)
    get_filename_component(_dir "${file}" DIRECTORY)
    list(APPEND _candidates "${_dir}/${spelt}")
  endif()
  list(APPEND _candidates "${_root}/${spelt}")
  foreach(_c ${_candidates})
    cmake_path(SET _n NORMALIZE "${_c}")
    if(EXISTS "${_n}" AND NOT IS_DIRECTORY "${_n}")
      cmake_path(IS_PREFIX _root "${_n}" NORMALIZE _inside)
      if(_inside)
        file(RELATIVE_PATH _rel "${_root}" "${_n}")
        set(${out} "${_rel}" PARENT_SCOPE)
      else()
        set(${out} "" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The names ("file" or <file>, as written) that the object-like macro
# `macro` is defined to in the files of the code's folders, in `out`
# (empty when none defines it so).
function(macro_names out macro)
  get_property(_files GLOBAL PROPERTY _layering_code_files)
  get_property(_listed GLOBAL PROPERTY _layering_code_files SET)
  if(NOT _listed)
    set(_globs ${_code_folders})
    list(TRANSFORM _globs APPEND "/*")
    files_of(_files ${_globs})
    set_property(GLOBAL PROPERTY _layering_code_files "${_files}")
  endif()
  set(_names "")
  foreach(_f ${_files})
    file(STRINGS "${_f}" _defines REGEX "^[ \t]*#[ \t]*define[ \t]+${macro}[ \t]")
    foreach(_d ${_defines})
      if(_d MATCHES "^[ \t]*#[ \t]*define[ \t]+${macro}[ \t]+(\"[^\"]+\"|<[^>]+>)[ \t]*(//.*)?$")
        list(APPEND _names "${CMAKE_MATCH_1}")
      else()
        set(${out} "" PARENT_SCOPE)  # defined in some other way: not resolved
        return()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _names)
  set(${out} "${_names}" PARENT_SCOPE)
endfunction()

# The includes of `file` as "resolved|line as written" entries, worked out
# once per file; a line the check cannot resolve is kept in the global
# property _layering_unresolved.
function(includes_of out file)
  string(MAKE_C_IDENTIFIER "${file}" _key)
  get_property(_known GLOBAL PROPERTY _layering_known_${_key} SET)
  if(_known)
    get_property(_list GLOBAL PROPERTY _layering_known_${_key})
    set(${out} "${_list}" PARENT_SCOPE)
    return()
  endif()
  set(_list "")
  file(STRINGS "${file}" _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(_line ${_lines})
    string(STRIP "${_line}" _line)
    # "|" stands in no path of the tree; ";" would split the list.
    string(REPLACE ";" "," _shown "${_line}")
    set(_names "")
    if(_line MATCHES "^#[ \t]*include[ \t]*(\"[^\"]+\"|<[^>]+>)")
      set(_names "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^#[ \t]*include[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*(//.*)?$")
      macro_names(_names "${CMAKE_MATCH_1}")
    elseif(NOT _line MATCHES "^#[ \t]*include[^A-Za-z0-9_]")
      continue()  # #include_next, #includes, ...: no include of a file of ours
    endif()
    if(NOT _names)
      file(RELATIVE_PATH _rel "${_root}" "${file}")
      set_property(GLOBAL APPEND PROPERTY _layering_unresolved "${_rel}: ${_shown}")
      continue()
    endif()
    foreach(_name ${_names})
      string(SUBSTRING "${_name}" 1 -1 _spelt)
      string(LENGTH "${_spelt}" _length)
      math(EXPR _length "${_length} - 1")
      string(SUBSTRING "${_spelt}" 0 ${_length} _spelt)
      if(_name MATCHES "^<")
        resolved_include(_r "${file}" "${_spelt}" TRUE)
      else()
        resolved_include(_r "${file}" "${_spelt}" FALSE)
      endif()
      if(NOT _r STREQUAL "")
        list(APPEND _list "${_r}|${_shown}")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY _layering_known_${_key} "${_list}")
  set(${out} "${_list}" PARENT_SCOPE)
endfunction()

# files_of(out globs...): the files the globs under SOURCE match, sorted;
# a glob ending in "/*" takes its folder's subfolders too.
function(files_of out)
  set(_all "")
  foreach(_glob ${ARGN})
    if(_glob MATCHES "^(.*)/\\*$")
      file(GLOB _folders LIST_DIRECTORIES true "${_root}/${CMAKE_MATCH_1}")
      set(_found "")
      foreach(_folder ${_folders})
        if(IS_DIRECTORY "${_folder}")
          file(GLOB_RECURSE _in LIST_DIRECTORIES false "${_folder}/*")
          list(APPEND _found ${_in})
        endif()
      endforeach()
    else()
      file(GLOB _found LIST_DIRECTORIES false "${_root}/${_glob}")
    endif()
    list(APPEND _all ${_found})
  endforeach()
  list(REMOVE_DUPLICATES _all)
  list(SORT _all)
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

function(forbid)
  cmake_parse_arguments(ARG "" "INCLUDES;EXCEPT" "FILES" ${ARGN})
  files_of(_files ${ARG_FILES})
  foreach(_f ${_files})
    if(IS_DIRECTORY "${_f}")
      continue()
    endif()
    includes_of(_includes "${_f}")
    foreach(_i ${_includes})
      string(FIND "${_i}" "|" _bar)
      string(SUBSTRING "${_i}" 0 ${_bar} _path)
      math(EXPR _bar "${_bar} + 1")
      string(SUBSTRING "${_i}" ${_bar} -1 _text)
      if(_path MATCHES "${ARG_INCLUDES}" AND NOT (ARG_EXCEPT AND _path MATCHES "${ARG_EXCEPT}"))
        file(RELATIVE_PATH _rel ${_root} ${_f})
        list(APPEND _broken "${_rel}: ${_text} (${_path})")
      endif()
    endforeach()
  endforeach()
  set(_broken ${_broken} PARENT_SCOPE)
endfunction()

# no_cycles(FOLDER folder under SOURCE): the files of the folder and of its
# subfolders include each other (a file's other files by their path
# without the extension: walk.h and walk.cpp are one, sub/walk another)
# without a cycle, so that they stand in layers.  The files of the cycles
# (and of any path between two of them) are named.
function(no_cycles)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  files_of(_files ${ARG_FOLDER}/*)
  set(_nodes "")
  # The node of a path relative to the folder: without its extension.
  macro(node_of var path)
    get_filename_component(_node_dir "${path}" DIRECTORY)
    get_filename_component(_node_name "${path}" NAME_WE)
    if(_node_dir STREQUAL "")
      set(${var} "${_node_name}")
    else()
      set(${var} "${_node_dir}/${_node_name}")
    endif()
  endmacro()
  foreach(_f ${_files})
    file(RELATIVE_PATH _rel "${_root}/${ARG_FOLDER}" "${_f}")
    node_of(_n "${_rel}")
    list(APPEND _nodes ${_n})
    string(MAKE_C_IDENTIFIER "${_n}" _nk)
    includes_of(_includes "${_f}")
    foreach(_i ${_includes})
      string(FIND "${_i}" "|" _bar)
      string(SUBSTRING "${_i}" 0 ${_bar} _path)
      if(NOT _path MATCHES "^${ARG_FOLDER}/")
        continue()
      endif()
      file(RELATIVE_PATH _mrel "${_root}/${ARG_FOLDER}" "${_root}/${_path}")
      node_of(_m "${_mrel}")
      if(NOT _m STREQUAL _n)
        list(APPEND _edges_${_nk} ${_m})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _nodes)
  # Peel off the files that include none of those left and those that none
  # of those left includes, until none can be.
  set(_left ${_nodes})
  set(_peeled TRUE)
  while(_peeled)
    set(_peeled FALSE)
    foreach(_n ${_left})
      string(MAKE_C_IDENTIFIER "${_n}" _nk)
      set(_includes FALSE)
      foreach(_m ${_edges_${_nk}})
        if(_m IN_LIST _left)
          set(_includes TRUE)
          break()
        endif()
      endforeach()
      set(_included FALSE)
      foreach(_m ${_left})
        string(MAKE_C_IDENTIFIER "${_m}" _mk)
        if(_n IN_LIST _edges_${_mk})
          set(_included TRUE)
          break()
        endif()
      endforeach()
      if(NOT _includes OR NOT _included)
        list(REMOVE_ITEM _left ${_n})
        set(_peeled TRUE)
      endif()
    endforeach()
  endwhile()
  if(_left)
    list(SORT _left)
    list(JOIN _left ", " _text)
    list(APPEND _broken "${ARG_FOLDER}: files that include each other in a cycle: ${_text}")
    set(_broken ${_broken} PARENT_SCOPE)
  endif()
endfunction()

# The library of the batch programs uses none of the programs; its
# subsystems use only those below them.
forbid(FILES diviva/*/* INCLUDES "^(qelpre|qelsim|gui)/")
# What a number is as written (diviva/util/number_text) is the floor: it
# includes nothing of ours, and the record layer, beneath the rest of util/,
# sees that alone of it.
forbid(FILES diviva/util/number_text.* INCLUDES "^(diviva|qelpre|qelsim|gui)/" EXCEPT "^diviva/util/number_text\\.h$")
forbid(FILES diviva/fortio/* INCLUDES "^diviva/(util|linalg|newton|pchip|limex|dassl|eulex|physchem|ildm|grovix|continuation|problem)/"
       EXCEPT "^diviva/util/number_text\\.h$")
forbid(FILES diviva/util/* INCLUDES "^diviva/(linalg|newton|pchip|limex|dassl|eulex|physchem|ildm|grovix|continuation|problem)/")
forbid(FILES diviva/linalg/* INCLUDES "^diviva/(newton|pchip|limex|dassl|eulex|physchem|ildm|grovix|continuation|problem)/")
# The species and mechanism readers of physchem read sections of the problem
# file, whose records are described once in diviva/problem/fort3.h, the
# codes of the IREVER records in diviva/problem/pairs.h, the names of the
# third bodies of the EFF. records in diviva/problem/third_bodies.h: those descriptions
# (which include nothing of ours) are all of problem/ they see.
forbid(FILES diviva/physchem/* INCLUDES "^diviva/(linalg|newton|pchip|limex|dassl|eulex|ildm|grovix|continuation)/")
forbid(FILES diviva/physchem/* INCLUDES "^diviva/problem/" EXCEPT "^diviva/problem/(fort3|pairs|third_bodies)\\.h$")
# The programs use the library, not each other.
forbid(FILES qelpre/* INCLUDES "^(qelsim|gui)/")
forbid(FILES qelsim/* qelsim/*/* INCLUDES "^(qelpre|gui)/")
# The reading layer of the preprocessor uses none of the steps that use it:
# nothing of qelpre/ outside qelpre/input/, whatever its name.
forbid(FILES qelpre/input/* INCLUDES "^qelpre/" EXCEPT "^qelpre/input/")
# Inside it, the pieces that look at a number in its columns (the edits,
# the number rule, the remark rule) stand on the grammar and on each other
# alone: the walks, the kinds and the block table stand on them.
forbid(FILES qelpre/input/written.* qelpre/input/numcols.* qelpre/input/fields.* qelpre/input/layout.*
       INCLUDES "^qelpre/input/" EXCEPT "^qelpre/input/(written|numcols|fields|layout)\\.h$")
# And its files stand in layers: none includes, through others, itself.
no_cycles(FOLDER qelpre/input)
# The engine: the common part uses none of the folders; the models use only
# the common part, the output only the models, the time loops both; the
# manifold stages use neither the models, the output nor the time loops.
forbid(FILES qelsim/manifold/* INCLUDES "^qelsim/(reactor|output|timeloop)/")
forbid(FILES qelsim/reactor/* INCLUDES "^qelsim/(output|timeloop|manifold)/")
forbid(FILES qelsim/output/* INCLUDES "^qelsim/(timeloop|manifold)/")
forbid(FILES qelsim/timeloop/* INCLUDES "^qelsim/manifold/")
forbid(FILES qelsim/blocks.* qelsim/chemlink.* qelsim/files.* qelsim/sensset.* qelsim/program.h qelsim/units.h qelsim/manifold_stages.h
             qelsim/stats.h
       INCLUDES "^qelsim/(reactor|output|timeloop|manifold)/")
# The front end reads its Config text through the preprocessor's reading
# layer (qelpre/input), and uses no step of either program.
forbid(FILES gui/* INCLUDES "^qelpre/" EXCEPT "^qelpre/input/")
forbid(FILES gui/* INCLUDES "^qelsim/")
# The front end: core <- widgets <- pages <- window.
forbid(FILES gui/core/* INCLUDES "^gui/(widgets|pages|window)/")
forbid(FILES gui/widgets/* INCLUDES "^gui/(pages|window)/")
forbid(FILES gui/pages/* INCLUDES "^gui/window/")

# An include whose file the check cannot tell is refused: it could break
# any rule unseen.
get_property(_unresolved GLOBAL PROPERTY _layering_unresolved)
if(_unresolved)
  list(REMOVE_DUPLICATES _unresolved)
  list(TRANSFORM _unresolved APPEND " (the check cannot tell which file: write its name between quotes or angle brackets, or define the macro as one on a #define line of the code)")
  list(APPEND _broken ${_unresolved})
endif()
if(_broken)
  list(JOIN _broken "\n  " _text)
  message(FATAL_ERROR "Includes that break the folders' rules:\n  ${_text}")
endif()
message(STATUS "Every include keeps the folders' rules")
