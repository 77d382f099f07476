# The room client against the real zembrick-server (server/CMakeLists.txt
# adds its path and the dependency).
set(ZEM_TEST_DEPS zem_platform)
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/server/CMakeLists.txt)
  set(ZEM_TEST_SKIP ON)
endif()
