-- Written by the model build: the bar, one object animated by one layer.
assembly = {
  anim_layers = { { name = "body", animClipDataBasePath = "assets3d/BarClips" } },
  objects = { { name = "bar", states = { { name = "bar", drc = "assets3d/Bar.drc" } } } },
}
