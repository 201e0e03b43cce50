# The whole-program tests run the built preprocessor.
if(TARGET qelpre)
  cmake_language(DEFER CALL add_dependencies test_qelpre qelpre)
endif()

# The line kinds of the input files (fort.2, fort.4, fort.9, fort.1, fort.32,
# fort.33) as the program describes them, for the mutation check
# (tests/qelpre/mutations), which takes its fields from them.
add_executable(qelpre_kinds ${CMAKE_CURRENT_SOURCE_DIR}/qelpre/tools/qelpre_kinds.cpp)
target_include_directories(qelpre_kinds PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qelpre_kinds PRIVATE qelpre_lib)

# The kind of every record of a fort.32 or fort.33 as the readers take it
# (header, exhaust, blank, end, after_end; zone_count, zone_share,
# after_shares), for the mutation check.
add_executable(qelpre_engine_records ${CMAKE_CURRENT_SOURCE_DIR}/qelpre/tools/qelpre_engine_records.cpp)
target_include_directories(qelpre_engine_records PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qelpre_engine_records PRIVATE qelpre_lib)
cmake_language(DEFER CALL add_dependencies test_qelpre qelpre_engine_records)
