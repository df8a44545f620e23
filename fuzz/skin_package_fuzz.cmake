kal_fuzzer(skin_package LIBS kal_ui)
