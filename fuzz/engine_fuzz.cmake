kal_fuzzer(engine LIBS kal_engine kal_host_sim kal_test_support)
