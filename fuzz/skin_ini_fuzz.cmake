kal_fuzzer(skin_ini LIBS kal_ui)
