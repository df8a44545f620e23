kal_bench(phrase_commands LIBS kal_engine)
