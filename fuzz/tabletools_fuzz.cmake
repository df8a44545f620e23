kal_fuzzer(tabletools LIBS kal_tabletools)
