# battle_sim: headless bot battles, alone or as one device of a battle over the network. The
# benchmarks print its figures; the tests play battles between its processes.
add_executable(battle_sim ${CMAKE_SOURCE_DIR}/bench/battle_sim.cpp)
target_compile_options(battle_sim PRIVATE ${KESTO_WARNINGS})
target_link_libraries(battle_sim PRIVATE gulper_game)
target_compile_definitions(battle_sim PRIVATE "GULPER_SOURCE_ROOT=\"${CMAKE_SOURCE_DIR}\"")
