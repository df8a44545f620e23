kal_bench(engine LIBS kal_engine kal_tabletools kal_store kal_settings kal_platform)
