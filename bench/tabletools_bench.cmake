kal_bench(tabletools LIBS kal_tabletools kal_store kal_settings kal_platform)
