kal_bench(menu LIBS kal_ui kal_engine kal_store kal_settings kal_platform)
target_compile_definitions(bench_menu PRIVATE KAL_SKINS_DIR="${CMAKE_BINARY_DIR}/skins")
add_dependencies(bench_menu skins)
