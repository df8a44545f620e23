kal_fuzzer(settings_groups LIBS kal_settings)
