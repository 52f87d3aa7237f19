return 77
