kal_bench(settings_text LIBS kal_settings)
