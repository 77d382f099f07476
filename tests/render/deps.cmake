# The render tests need the desktop backends; without SDL/GL they are not built.
set(ZEM_TEST_DEPS "zem_game;zem_backends")
if(NOT TARGET zem_backends)
  set(ZEM_TEST_SKIP ON)
endif()
