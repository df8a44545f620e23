kal_fuzzer(engine LIBS kal_engine)
