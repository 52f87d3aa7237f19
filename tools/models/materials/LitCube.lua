-- The lit material of the maze's wall cubes: the lit program as the plain lit material draws it
-- (Lit.lua), except that its main scene pass runs the fragment program's WALL_CUBE form, which adds
-- the jelly skin's cube colour while the jelly skin is in force. So only the cubes take that colour:
-- their draws have a program of their own, and the characters, pickups and grounds keep theirs.
-- The dynamic flags pick the variant as in Lit.lua: bit 0 Main, bit 1 Menu, bit 2 Mirror. Names
-- are hashed with StringHash; a slot is the binding index times 256 plus the shader stage (0
-- vertex, 1 fragment).

local H = StringHash
local function slot(stage, index) return index * 256 + stage end

-- The floor reflection, as in Lit.lua: no depth test, only where the ground pass set the stencil to
-- 1, blended faint over the ground by the MIRROR form of the fragment program.
local REFLECTION_STATES = {
  depthTest = false, cullMode = 241,
  stencilTest = true, stencilRef = 1, stencilReadMask = 255, stencilWriteMask = 0, stencilFunc = 2,
  blend = true, blendRgbSrcFactor = 86, blendRgbDstFactor = 87, blendAlphaSrcFactor = 80, blendAlphaDstFactor = 81,
}
local REFLECTION_PROGRAM = { path = "shaders/Lit_fs.shl", defines = { "MIRROR" }, defineValues = { 1 } }
local MENU_PROGRAM = { path = "shaders/Lit_fs.shl", defines = { "MENU" }, defineValues = { 1 } }
local CUBE_PROGRAM = { path = "shaders/Lit_fs.shl", defines = { "WALL_CUBE" }, defineValues = { 1 } }

-- Every pass binds the camera (from the view) and the per-instance buffer (from the object) for
-- the vertex stage, and for the fragment stage the blocks it reads (from the view): the light's
-- (the cube skin's common block in the scene and its reflection, the menus' in the menu) and, in
-- the cubes' scene pass, the jelly skin's block and the global parameters, which say the skin in
-- force.
local function pass(priority, states, fragment, fragmentBlocks)
  local names = { H("CB_CAMERA"), H("CB_INSTANCE") }
  local slots = { slot(0, 0), slot(0, 1) }
  for i, block in ipairs(fragmentBlocks) do
    names[#names + 1] = H(block)
    slots[#slots + 1] = slot(1, i - 1)
  end
  return {
    shaders = { { path = "shaders/Lit_vs.shl" }, fragment },
    states = states,
    priority = priority,
    instanceBufferCount = 1,
    materialBufferCount = 0,
    bufferSlots = slots,
    bufferNames = names,
    bufferVarNames = names,
    materialTextureCount = 0,
  }
end

material = {
  dynamicFlags = { H("Main"), H("Menu"), H("Mirror") },
  bufferDescriptorNames = { H("CB_INSTANCE") },
  bufferDescriptors = {
    {
      common = {},
      perInstance = {
        { name = H("WorldMatrix"), offset = 0, size = 64, padding = 0 },
        { name = H("ColorAlpha"), offset = 64, size = 16, padding = 0 },
        -- The per-object parameters the game writes each frame (shaders/InstanceBlock.shl).
        { name = H("flattenRefPosition"), offset = 80, size = 12, padding = 0 },
        { name = H("characterScared"), offset = 92, size = 4, padding = 0 },
        { name = H("characterScaredAlmostFinished"), offset = 96, size = 4, padding = 0 },
        { name = H("gulperEnergizerAlmostFinished"), offset = 100, size = 4, padding = 0 },
        { name = H("characterInvincible"), offset = 104, size = 4, padding = 0 },
        { name = H("gulperIsMoving"), offset = 108, size = 4, padding = 0 },
        { name = H("gulperHasPowerUp"), offset = 112, size = 4, padding = 0 },
        { name = H("gulperHasPowerDown"), offset = 116, size = 4, padding = 0 },
        { name = H("gulperInvicibilityTimer"), offset = 120, size = 4, padding = 0 },
        { name = H("timer"), offset = 124, size = 4, padding = 0 },
        { name = H("explosionAppearProgression"), offset = 128, size = 4, padding = 0 },
        { name = H("explosionActiveProgression"), offset = 132, size = 4, padding = 0 },
        { name = H("explosionDisappearProgression"), offset = 136, size = 4, padding = 4 },
      },
    },
  },
  bufferData = { {} },
  textureNames = {},
  texturePaths = {},
  passVariants = {
    -- 0: the main scene, depth-tested and written, culled as in Lit.lua (240, back), with the
    -- cubes' program.
    pass(4, { depthTest = true, depthWrite = true, depthFunc = 3, cullMode = 240 }, CUBE_PROGRAM,
         { "CB_SKIN_COMMON", "CB_SKIN_PLAYMO", "CB_GLOBAL_PARAMS" }),
    -- 1: the menu, drawn over the menu background without depth.
    pass(8, { depthTest = false, cullMode = 242 }, MENU_PROGRAM, { "CB_MENUS_COMMON" }),
    -- 2: the reflection, culling the other side (241, front).
    pass(4, REFLECTION_STATES, REFLECTION_PROGRAM, { "CB_SKIN_COMMON" }),
  },
  materialVariants = {
    { passNames = { H("FORWARD") }, passVariants = { 0 } },            -- no flag
    { passNames = { H("FORWARD") }, passVariants = { 0 } },            -- Main
    { passNames = { H("MENU") }, passVariants = { 1 } },               -- Menu
    { passNames = { H("FORWARD"), H("MENU") }, passVariants = { 0, 1 } }, -- Main and Menu
    { passNames = { H("FORWARD_MIRROR") }, passVariants = { 2 } },                  -- Mirror
    { passNames = { H("FORWARD"), H("FORWARD_MIRROR") }, passVariants = { 0, 2 } }, -- Main, Mirror
    { passNames = { H("MENU"), H("FORWARD_MIRROR") }, passVariants = { 1, 2 } },    -- Menu, Mirror
    { passNames = { H("FORWARD"), H("MENU"), H("FORWARD_MIRROR") }, passVariants = { 0, 1, 2 } }, -- all three
  },
}
