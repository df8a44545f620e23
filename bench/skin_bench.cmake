kal_bench(skin LIBS kal_ui)
target_compile_definitions(bench_skin PRIVATE KAL_SKINS_DIR="${CMAKE_BINARY_DIR}/skins")
add_dependencies(bench_skin skins)
