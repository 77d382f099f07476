# The recorded-run test draws offscreen: with the desktop backends only.
set(ZEM_TEST_DEPS zem_game)
if(TARGET zem_backends)
  list(APPEND ZEM_TEST_DEPS zem_backends)
endif()
