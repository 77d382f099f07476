set(ZEM_TEST_DEPS zem_game)
