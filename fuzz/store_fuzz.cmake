kal_fuzzer(store LIBS kal_store)
