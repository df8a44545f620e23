kal_bench(store LIBS kal_store)
