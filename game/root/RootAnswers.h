#pragma once
// What the composition root answers for the layers below it outside any one world: the match
// services' defaults that need the rules, the presentation or the engine, the registration of the
// game's event types and the maker of the game's engine. RootAnswers.cpp sets them before main
// runs; every program of the game links that file (game/CMakeLists.txt asks for its anchor).

class MatchServices;

// The match services' answers of the composition root (process-wide: they keep no state).
MatchServices& rootMatchAnswers();

// Non-zero once the answers are set; the anchor the game's programs link.
extern "C" const int gulper_root_answers;
