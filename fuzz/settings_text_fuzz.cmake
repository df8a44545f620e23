kal_fuzzer(settings_text LIBS kal_settings)
