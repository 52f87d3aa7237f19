-- Written by the model build: a league badge.
assembly = {
  anim_layers = {
    { name = "medal", animClipDataBasePath = "assets3d/badges/badgeclips" },
    { name = "swing", animClipDataBasePath = "assets3d/badges/badgeclips" },
  },
  objects = {
    { name = "badge", color_alpha = { 0.780, 0.800, 0.840, 1.000 }, states = { { name = "badge", drc = "assets3d/badges/parts/badge2.drc" } } },
  },
}
