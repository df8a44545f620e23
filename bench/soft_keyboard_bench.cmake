kal_bench(soft_keyboard LIBS kal_ui kal_engine kal_platform)
