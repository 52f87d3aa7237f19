-- Written by the model build.
animClips = {
  tags = {
    { name = "Small" },
    { name = "Medium" },
    { name = "Large" },
  },
  files = {
    { name = 236610110, path = "assets3d/propsmall.anim", fps = 30 },
    { name = 3268971558, path = "assets3d/propmedium.anim", fps = 30 },
    { name = 227895760, path = "assets3d/proplarge.anim", fps = 30 },
  },
  clips = {
    { name = 236610110, file = { refHash = 236610110 }, loop = { type = 0 } },
    { name = 3268971558, file = { refHash = 3268971558 }, loop = { type = 0 } },
    { name = 227895760, file = { refHash = 227895760 }, loop = { type = 0 } },
  },
  defaultClip = { refHash = 236610110 },
  skeletonPath = "assets3d/prop.skel",
}
