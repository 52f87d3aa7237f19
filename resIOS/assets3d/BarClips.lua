-- Written by the model build.
animClips = {
  tags = {
    { name = "Rest" },
    { name = "Bend" },
  },
  files = {
    { name = 2089534339, path = "assets3d/bar_rest.anim", fps = 30 },
    { name = 2088959166, path = "assets3d/bar_bend.anim", fps = 30 },
  },
  clips = {
    { name = 2089534339, file = { refHash = 2089534339 }, loop = { type = 0 } },
    { name = 2088959166, file = { refHash = 2088959166 }, loop = { type = 0 } },
  },
  defaultClip = { refHash = 2089534339 },
  skeletonPath = "assets3d/bar.skel",
}
