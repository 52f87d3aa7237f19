-- Written by the model build: the prop, whose bone "state" chooses one of three cubes.
assembly = {
  anim_layers = { { name = "state", animClipDataBasePath = "assets3d/PropClips" } },
  objects = {
    { name = "prop", state_bone_controller = "state", states = {
      { name = "Small", drc = "assets3d/PropSmall.drc" },
      { name = "Medium", drc = "assets3d/PropMedium.drc" },
      { name = "Large", drc = "assets3d/PropLarge.drc" },
    } },
  },
}
