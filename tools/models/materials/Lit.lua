-- The lit model material: one program (shaders/Lit_vs.shl, shaders/Lit_fs.shl) drawn in the main
-- scene's "FORWARD" pass, the menu's "MENU" pass and the floor reflection's "FORWARD_MIRROR" pass.
-- The dynamic flags pick the variant: bit 0 Main, bit 1 Menu, bit 2 Mirror. A mirrored copy
-- enables "Mirror" alone and is drawn only in the reflection. Names are hashed with StringHash; a
-- slot is the binding index times 256 plus the shader stage (0 vertex, 1 fragment).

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

-- Every pass binds the camera (from the view) and the per-instance buffer (from the object) for
-- the vertex stage, and for the fragment stage the block that holds its light (from the view):
-- the cube skin's common block in the scene and its reflection, the menus' in the menu. (The maze's
-- wall cubes have a material of their own, LitCube, whose scene pass also reads the jelly skin.)
local function pass(priority, states, fragment, lightBlock)
  local names = { H("CB_CAMERA"), H("CB_INSTANCE"), H(lightBlock) }
  return {
    shaders = { { path = "shaders/Lit_vs.shl" }, fragment or { path = "shaders/Lit_fs.shl" } },
    states = states,
    priority = priority,
    instanceBufferCount = 1,
    materialBufferCount = 0,
    bufferSlots = { slot(0, 0), slot(0, 1), slot(1, 0) },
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
    -- 0: the main scene, depth-tested and written. The models are closed and wound
    -- counter-clockwise seen from outside; under the scene's mirrored world axes and the frame's
    -- y-flipped viewport that is the side the rasterizer calls front, so cull mode 240 (back)
    -- drops the faces turned away from the camera, which the near faces hide anyway.
    pass(4, { depthTest = true, depthWrite = true, depthFunc = 3, cullMode = 240 }, nil, "CB_SKIN_COMMON"),
    -- 1: the menu, drawn over the menu background without depth.
    pass(8, { depthTest = false, cullMode = 242 }, MENU_PROGRAM, "CB_MENUS_COMMON"),
    -- 2: the reflection, with the other side culled (a reflection turns the winding over): cull
    -- mode 241 (front). It lies under the floor, so it ignores the floor's depth and paints only
    -- where the ground pass marked the stencil, faint (the MIRROR program) over the ground.
    pass(4, REFLECTION_STATES, REFLECTION_PROGRAM, "CB_SKIN_COMMON"),
  },
  -- The reflection draws as the main scene does (pass 2), in the mirror view.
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
