-- Written by the model build: a league badge.
assembly = {
  anim_layers = {
    { name = "medal", animClipDataBasePath = "assets3d/badges/badgeclips" },
    { name = "swing", animClipDataBasePath = "assets3d/badges/badgeclips" },
  },
  objects = {
    { name = "badge", color_alpha = { 1.000, 0.800, 0.150, 1.000 }, states = { { name = "badge", drc = "assets3d/badges/parts/badge3.drc" } } },
  },
}
