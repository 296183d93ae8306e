# cmake -DCHECKOUT=<checkout> -DWORK=<dir> -P ConfigureAsSubproject.cmake
# Configures the outside project of tests/subproject, which adds the checkout
# with add_subdirectory(), and builds its one program.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/subproject -B ${WORK} -G Ninja
                        -DVORN_CHECKOUT=${CHECKOUT} -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE _configured)
if(NOT _configured EQUAL 0)
  message(FATAL_ERROR "Configuring an outside project that adds the checkout failed.")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target vorn_outside RESULT_VARIABLE _built)
if(NOT _built EQUAL 0)
  message(FATAL_ERROR "Building a program of the outside project failed.")
endif()
execute_process(COMMAND ${WORK}/vorn_outside RESULT_VARIABLE _ran)
if(NOT _ran EQUAL 0)
  message(FATAL_ERROR "The outside project's program failed.")
endif()
