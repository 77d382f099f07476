set(ZEM_TEST_DEPS zem_engine zem_content)
