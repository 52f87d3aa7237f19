-- The lit model material: one program (shaders/Lit_vs.shl, shaders/Lit_fs.shl) drawn in the main
-- scene's "FORWARD" pass and the menu's "MENU" pass. The dynamic flags "Main" and "Menu" pick the
-- variant: bit 0 Main, bit 1 Menu. Names are hashed with StringHash; a slot is the binding index
-- times 256 plus the shader stage (0 vertex, 1 fragment).

local H = StringHash
local function slot(stage, index) return index * 256 + stage end

-- Both passes bind the camera (from the view) and the per-instance buffer (from the object); the
-- fragment stage reads the jelly skin's block (from the view).
local function pass(priority, states)
  return {
    shaders = { { path = "shaders/Lit_vs.shl" }, { path = "shaders/Lit_fs.shl" } },
    states = states,
    priority = priority,
    instanceBufferCount = 1,
    materialBufferCount = 0,
    bufferSlots = { slot(0, 0), slot(0, 1), slot(1, 0) },
    bufferNames = { H("CB_CAMERA"), H("CB_INSTANCE"), H("CB_SKIN_PLAYMO") },
    bufferVarNames = { H("CB_CAMERA"), H("CB_INSTANCE"), H("CB_SKIN_PLAYMO") },
    materialTextureCount = 0,
  }
end

material = {
  dynamicFlags = { H("Main"), H("Menu") },
  bufferDescriptorNames = { H("CB_INSTANCE") },
  bufferDescriptors = {
    {
      common = {},
      perInstance = {
        { name = H("WorldMatrix"), offset = 0, size = 64, padding = 0 },
        { name = H("ColorAlpha"), offset = 64, size = 16, padding = 0 },
      },
    },
  },
  bufferData = { {} },
  textureNames = {},
  texturePaths = {},
  passVariants = {
    -- 0: the main scene, depth-tested and written.
    pass(4, { depthTest = true, depthWrite = true, depthFunc = 3, cullMode = 242 }),
    -- 1: the menu, drawn over the menu background without depth.
    pass(8, { depthTest = false, cullMode = 242 }),
  },
  materialVariants = {
    { passNames = { H("FORWARD") }, passVariants = { 0 } },            -- no flag
    { passNames = { H("FORWARD") }, passVariants = { 0 } },            -- Main
    { passNames = { H("MENU") }, passVariants = { 1 } },               -- Menu
    { passNames = { H("FORWARD"), H("MENU") }, passVariants = { 0, 1 } }, -- Main and Menu
  },
}
