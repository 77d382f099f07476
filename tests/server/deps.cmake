# The server tests start the real zembrick-server (server/CMakeLists.txt adds
# its path and the dependency) and use its Beast-free core for unit checks.
set(ZEM_TEST_DEPS zem_server_core)
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/server/CMakeLists.txt)
  set(ZEM_TEST_SKIP ON)
endif()
