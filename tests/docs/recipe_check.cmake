# The recipes of docs/development.md for adding a block and a field compile
# against the real headers:
#   cmake -DSOURCE=<top of the tree> -DCXX=<compiler> -DOUT=<folder> -P recipe_check.cmake
# The code block after "**Adding a block**" and the LineKind(...) of
# "**Adding a field**" are taken out of the page as they stand, set into a
# file of their own in the reading layer's namespace (beside its real block
# table, which the recipe's kBlocks stands in for), and compiled without
# being linked (-fsyntax-only): one compile, about a second.
file(READ ${SOURCE}/docs/development.md _page)

string(FIND "${_page}" "**Adding a block**" _at)
if(_at LESS 0)
  message(FATAL_ERROR "docs/development.md: no \"**Adding a block**\" paragraph")
endif()
string(SUBSTRING "${_page}" ${_at} -1 _rest)
if(NOT _rest MATCHES "\n```cpp\n(.*)")
  message(FATAL_ERROR "docs/development.md: no ```cpp block after \"**Adding a block**\"")
endif()
set(_rest "${CMAKE_MATCH_1}")
string(FIND "${_rest}" "\n```" _end)
if(_end LESS 0)
  message(FATAL_ERROR "docs/development.md: the ```cpp block of \"**Adding a block**\" has no end")
endif()
string(SUBSTRING "${_rest}" 0 ${_end} _block)

string(FIND "${_page}" "**Adding a field**" _at)
if(_at LESS 0)
  message(FATAL_ERROR "docs/development.md: no \"**Adding a field**\" paragraph")
endif()
string(SUBSTRING "${_page}" ${_at} -1 _rest)
if(NOT _rest MATCHES "`(LineKind\\([^`]*\\))`")
  message(FATAL_ERROR "docs/development.md: no `LineKind(...)` in \"**Adding a field**\"")
endif()
set(_field "${CMAKE_MATCH_1}")

file(MAKE_DIRECTORY ${OUT})
set(_file ${OUT}/development_recipes.cpp)
file(WRITE ${_file} "// Made by tests/docs/recipe_check.cmake from docs/development.md.
#include <array>
#include <string>
#include <string_view>

#include \"diviva/fortio/fortio.h\"
#include \"qelpre/input/configlines.h\"
#include \"qelpre/input/fields.h\"
#include \"qelpre/input/keywords.h\"
#include \"qelpre/input/linekind.h\"
#include \"qelpre/input/once.h\"
#include \"qelpre/input/records.h\"
#include \"qelpre/input/walk.h\"

namespace qelpre::keywords::recipe {

// ---- Adding a block
#line 1 \"docs/development.md: Adding a block\"
${_block}

// ---- Adding a field
#line 1 \"docs/development.md: Adding a field\"
inline const LineKind& with_a_field() {
  static const LineKind k = ${_field};
  return k;
}

}  // namespace qelpre::keywords::recipe
")
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE} ${_file}
                RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "The recipes of docs/development.md do not compile (${_file}):\n${_out}")
endif()
message(STATUS "The recipes of docs/development.md compile")
