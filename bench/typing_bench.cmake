kal_bench(typing LIBS kal_host kal_engine kal_tabletools kal_store kal_settings kal_platform)
target_sources(bench_typing PRIVATE $<TARGET_OBJECTS:kal_bench_data>)
