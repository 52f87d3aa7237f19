-- The music tracks, each a loop of whole beats; made by tools/sounds.
sound_bank = {
  id = { "menu_loop", "ingame_loop", "ingame_loop_2", "ingame_loop_3", "jingle_win_loop", "jingle_superwin_loop", "jingle_lose_loop", "jingle_superlose_loop", "ingame_hurry_loop", "splash_loop" },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/menu_loop.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/ingame_loop.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/ingame_loop_2.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/ingame_loop_3.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/jingle_win_loop.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/jingle_superwin_loop.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/jingle_lose_loop.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/jingle_superlose_loop.wav" } }, volume = 0.8 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/ingame_hurry_loop.wav" } }, volume = 0.85 },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "sfx/loops/splash_loop.wav" } }, volume = 0.8 },
}
