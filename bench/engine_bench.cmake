kal_bench(engine LIBS kal_engine kal_tabletools kal_store kal_settings kal_platform)
target_sources(bench_engine PRIVATE $<TARGET_OBJECTS:kal_bench_data>)
