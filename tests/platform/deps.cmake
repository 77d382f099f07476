set(ZEM_TEST_DEPS zem_platform SQLite::SQLite3)
