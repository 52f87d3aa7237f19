# battle_sim: headless bot battles, alone or as one device of a battle over the network. The
# benchmarks print its figures; the tests play battles between its processes. bench_net_path: the
# peer transport's receive path against raw ENet (a program that prints its figures).
add_executable(battle_sim ${CMAKE_SOURCE_DIR}/bench/battle_sim.cpp)
target_compile_options(battle_sim PRIVATE ${KESTO_WARNINGS})
target_link_libraries(battle_sim PRIVATE gulper_game)
target_compile_definitions(battle_sim PRIVATE "GULPER_SOURCE_ROOT=\"${CMAKE_SOURCE_DIR}\"")
add_executable(bench_net_path ${CMAKE_SOURCE_DIR}/bench/net_path.cpp)
target_compile_options(bench_net_path PRIVATE ${KESTO_WARNINGS})
target_link_libraries(bench_net_path PRIVATE gulper_game)
