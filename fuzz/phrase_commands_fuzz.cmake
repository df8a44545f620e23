kal_fuzzer(phrase_commands LIBS kal_engine)
