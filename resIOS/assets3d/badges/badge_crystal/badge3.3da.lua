-- Written by the model build: a league badge.
assembly = {
  anim_layers = {
    { name = "medal", animClipDataBasePath = "assets3d/badges/badgeclips" },
    { name = "swing", animClipDataBasePath = "assets3d/badges/badgeclips" },
  },
  objects = {
    { name = "badge", color_alpha = { 0.550, 0.900, 1.000, 1.000 }, states = { { name = "badge", drc = "assets3d/badges/parts/badge3.drc" } } },
  },
}
