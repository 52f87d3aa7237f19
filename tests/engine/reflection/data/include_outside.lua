includeGlobal("../ClassesSetTest.cpp")
