-- The lit material of skinned models: the lit program (shaders/Lit_vs.shl, shaders/Lit_fs.shl) in
-- the main scene's "FORWARD" pass, the menu's "MENU" pass and the floor reflection's "FORWARD_MIRROR"
-- pass, and with the dynamic flag "Skinning" the program's SKINNING form, which also binds the
-- instance's bones ("CB_SKINNING") and the mesh's inverse bind pose ("CB_INVERSE_BIND_POSE"); the
-- fragment stage reads its light's block. Flags: bit 0 Main, bit 1 Menu, bit 2 Skinning, bit 3 Mirror. A mirrored copy enables "Mirror"
-- alone and is drawn only in the reflection; its reflection flips the winding, which the pass does
-- not cull. Names are hashed with StringHash; a slot is the binding index times 256 plus the shader
-- stage (0 vertex, 1 fragment).

local H = StringHash
local function slot(stage, index) return index * 256 + stage end

-- The floor reflection: drawn under the floor, so it ignores the floor's depth (no depth test)
-- and paints only where the ground pass set the stencil to 1, blended faint over the ground by
-- the MIRROR form of the fragment program. Codes: stencil function 2 (equal), blend factors 86
-- (source alpha) and 87 (one minus source alpha) for the colour, 80 (zero) and 81 (one) keep the
-- frame's alpha.
local REFLECTION_STATES = {
  depthTest = false, cullMode = 241,
  stencilTest = true, stencilRef = 1, stencilReadMask = 255, stencilWriteMask = 0, stencilFunc = 2,
  blend = true, blendRgbSrcFactor = 86, blendRgbDstFactor = 87, blendAlphaSrcFactor = 80, blendAlphaDstFactor = 81,
}
local REFLECTION_PROGRAM = { path = "shaders/Lit_fs.shl", defines = { "MIRROR" }, defineValues = { 1 } }
-- The menu's form of the fragment program, lit by the menus' light.
local MENU_PROGRAM = { path = "shaders/Lit_fs.shl", defines = { "MENU" }, defineValues = { 1 } }

-- The fragment stage reads the block that holds its light (from the view), as in the plain lit
-- material: the cube skin's common block in the scene and its reflection, the menus' in the menu.
local function pass(priority, states, skinning, fragment, lightBlock)
  local vertex = { path = "shaders/Lit_vs.shl" }
  local names = { H("CB_CAMERA"), H("CB_INSTANCE") }
  if skinning then
    vertex = { path = "shaders/Lit_vs.shl", defines = { "SKINNING" }, defineValues = { 1 } }
    names = { H("CB_CAMERA"), H("CB_INSTANCE"), H("CB_SKINNING"), H("CB_INVERSE_BIND_POSE") }
  end
  local slots = {}
  for i = 1, #names do slots[i] = slot(0, i - 1) end
  names[#names + 1] = H(lightBlock)
  slots[#slots + 1] = slot(1, 0)
  return {
    shaders = { vertex, fragment or { path = "shaders/Lit_fs.shl" } },
    states = states,
    priority = priority,
    instanceBufferCount = skinning and 2 or 1,
    materialBufferCount = 0,
    bufferSlots = slots,
    bufferNames = names,
    bufferVarNames = names,
    materialTextureCount = 0,
  }
end

-- The main scene drops the faces turned away from the camera: the models are closed and wound
-- counter-clockwise seen from outside, which under the scene's mirrored world axes and the frame's
-- y-flipped viewport is the side the rasterizer calls front, hence cull mode 240 (back). The
-- reflection turns the winding over, so it culls the other side (241, front); the menu draws
-- without depth, unculled.
local main = { depthTest = true, depthWrite = true, depthFunc = 3, cullMode = 240 }
local mirror = REFLECTION_STATES
local menu = { depthTest = false, cullMode = 242 }

material = {
  dynamicFlags = { H("Main"), H("Menu"), H("Skinning"), H("Mirror") },
  bufferDescriptorNames = { H("CB_INSTANCE"), H("CB_SKINNING") },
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
    {
      -- The draw resource sets the bone count and sizes the matrices for its mesh.
      common = { { name = H("BoneCount"), offset = 0, size = 4, padding = 12 } },
      perInstance = { { name = H("BoneMatrices"), offset = 0, size = 64, padding = 0 } },
    },
  },
  bufferData = { {}, {} },
  textureNames = {},
  texturePaths = {},
  passVariants = {
    pass(4, main, false, nil, "CB_SKIN_COMMON"),          -- 0: the main scene
    pass(8, menu, false, MENU_PROGRAM, "CB_MENUS_COMMON"), -- 1: the menu
    pass(4, main, true, nil, "CB_SKIN_COMMON"),           -- 2: the main scene, skinned
    pass(8, menu, true, MENU_PROGRAM, "CB_MENUS_COMMON"),  -- 3: the menu, skinned
    pass(4, mirror, false, REFLECTION_PROGRAM, "CB_SKIN_COMMON"), -- 4: the reflection
    pass(4, mirror, true, REFLECTION_PROGRAM, "CB_SKIN_COMMON"),  -- 5: the reflection, skinned
  },
  -- The reflection draws as the main scene does (passes 4 and 5), in the mirror view.
  materialVariants = {
    { passNames = { H("FORWARD") }, passVariants = { 0 } },               -- no flag
    { passNames = { H("FORWARD") }, passVariants = { 0 } },               -- Main
    { passNames = { H("MENU") }, passVariants = { 1 } },                  -- Menu
    { passNames = { H("FORWARD"), H("MENU") }, passVariants = { 0, 1 } }, -- Main and Menu
    { passNames = { H("FORWARD") }, passVariants = { 2 } },               -- Skinning
    { passNames = { H("FORWARD") }, passVariants = { 2 } },               -- Main, Skinning
    { passNames = { H("MENU") }, passVariants = { 3 } },                  -- Menu, Skinning
    { passNames = { H("FORWARD"), H("MENU") }, passVariants = { 2, 3 } }, -- Main, Menu, Skinning
    { passNames = { H("FORWARD_MIRROR") }, passVariants = { 4 } },                            -- Mirror
    { passNames = { H("FORWARD"), H("FORWARD_MIRROR") }, passVariants = { 0, 4 } },           -- Main, Mirror
    { passNames = { H("MENU"), H("FORWARD_MIRROR") }, passVariants = { 1, 4 } },              -- Menu, Mirror
    { passNames = { H("FORWARD"), H("MENU"), H("FORWARD_MIRROR") }, passVariants = { 0, 1, 4 } },
    { passNames = { H("FORWARD_MIRROR") }, passVariants = { 5 } },                            -- Skinning, Mirror
    { passNames = { H("FORWARD"), H("FORWARD_MIRROR") }, passVariants = { 2, 5 } },
    { passNames = { H("MENU"), H("FORWARD_MIRROR") }, passVariants = { 3, 5 } },
    { passNames = { H("FORWARD"), H("MENU"), H("FORWARD_MIRROR") }, passVariants = { 2, 3, 5 } }, -- all four
  },
}
