kal_bench(store_contention LIBS kal_store)
