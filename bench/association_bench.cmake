kal_bench(association LIBS kal_engine kal_store kal_settings kal_platform)
