-- Written by the model build: a ghost. Object 1 is the hat a costume swaps.
assembly = {
  objects = {
    { name = "body", color_alpha = { 1.000, 0.720, 0.880, 1.000 }, states = { { name = "body", drc = "assets3d/ghosts/parts/body.drc" } } },
    { name = "hat", color_alpha = { 0.15, 0.15, 0.2, 1 }, states = { { name = "hat", drc = "assets3d/ghosts/parts/hat.drc" } } },
    { name = "eyes", color_alpha = { 0.1, 0.1, 0.2, 1 }, states = { { name = "eyes", drc = "assets3d/ghosts/parts/eyes.drc" } } },
  },
}
