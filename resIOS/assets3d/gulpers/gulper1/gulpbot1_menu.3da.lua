-- Written by the model build: a title character (bot). Objects 2 to 4 are the parts costumes swap.
assembly = {
  anim_layers = {
    { name = "body", animClipDataBasePath = "assets3d/gulpers/gulperclips" },
    { name = "face", animClipDataBasePath = "assets3d/gulpers/gulperclips", defaultMask = false, mask = { { bone = "JawUpper" }, { bone = "JawLower" } } },
  },
  objects = {
    { name = "body", color_alpha = { 1.000, 0.769, 0.086, 1.000 }, states = { { name = "body", drc = "assets3d/gulpers/parts/body.drc" } } },
    { name = "eyes", color_alpha = { 0.150, 0.150, 0.200, 1.000 }, states = { { name = "eyes", drc = "assets3d/gulpers/parts/boteyes.drc" } } },
    { name = "arms", color_alpha = { 1.000, 0.769, 0.086, 1.000 }, states = { { name = "arms", drc = "assets3d/gulpers/parts/arms.drc" } } },
    { name = "legs", color_alpha = { 1.000, 0.769, 0.086, 1.000 }, states = { { name = "legs", drc = "assets3d/gulpers/parts/legs.drc" } } },
    { name = "hat", color_alpha = { 0.150, 0.150, 0.200, 1.000 }, states = { { name = "hat", drc = "assets3d/gulpers/parts/hat.drc" } } },
  },
}
