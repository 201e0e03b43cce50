# Tools of the record-layer tests: the case driver and the generator of its
# Fortran twin (gfortran itself is looked for when the tests run).
add_executable(fmtdrive ${CMAKE_CURRENT_LIST_DIR}/fmtdrive.cpp)
target_include_directories(fmtdrive PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(fmtdrive PRIVATE diviva_fortio)
add_executable(twingen ${CMAKE_CURRENT_LIST_DIR}/twingen.cpp)
target_include_directories(twingen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(twingen PRIVATE diviva_fortio)
# The driver tool itself on the stored case tables (expected outputs made
# with gfortran by regen.sh).
foreach(_table edges formats fastpaths)
  add_test(NAME fmtdrive_${_table}
    COMMAND sh -c "\"$<TARGET_FILE:fmtdrive>\" < \"${CMAKE_CURRENT_LIST_DIR}/cases/${_table}.cases\" | diff - \"${CMAKE_CURRENT_LIST_DIR}/cases/${_table}.expected\"")
endforeach()
