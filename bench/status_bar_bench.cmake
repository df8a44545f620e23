kal_bench(status_bar LIBS kal_status_bar kal_ui)
