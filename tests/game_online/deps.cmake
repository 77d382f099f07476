set(ZEM_TEST_DEPS zem_game)
# The screenshot post draws the game offscreen: with the desktop backends only.
if(TARGET zem_backends)
  list(APPEND ZEM_TEST_DEPS zem_backends)
endif()
