# Installs the build into a fresh prefix and checks that the three programs
# and the schemes file the front end reads stand together in its bin folder.
# Called as: cmake -DBUILD=<build folder> -DPREFIX=<scratch folder> -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f qelpre qelsim qelgui)
  if(NOT EXISTS ${PREFIX}/bin/${f} OR IS_DIRECTORY ${PREFIX}/bin/${f})
    message(FATAL_ERROR "${f} is not installed in ${PREFIX}/bin")
  endif()
endforeach()
if(NOT EXISTS ${PREFIX}/bin/schemes.dat)
  message(FATAL_ERROR "schemes.dat is not installed beside qelgui")
endif()
file(REMOVE_RECURSE ${PREFIX})
