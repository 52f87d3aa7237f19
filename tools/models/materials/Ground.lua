-- The ground material: the maze skins' ground pieces, drawn first in the main scene's
-- "GROUND_STENCIL" pass in the current skin's ground colour (CB_SKIN_COMMON) by one program
-- (shaders/GroundStencil_vs.shl, shaders/GroundStencil_fs.shl). Names are hashed with StringHash;
-- a slot is the binding index times 256 plus the shader stage (0 vertex, 1 fragment).

local H = StringHash
local function slot(stage, index) return index * 256 + stage end

material = {
  dynamicFlags = { H("Main") },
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
    {
      shaders = { { path = "shaders/GroundStencil_vs.shl" }, { path = "shaders/GroundStencil_fs.shl" } },
      -- The pieces are flat shapes facing up, wound counter-clockwise seen from above, which under
      -- the scene's mirrored world axes and the frame's y-flipped viewport is the side the
      -- rasterizer calls front: cull mode 240 (back) drops them seen from below.
      -- It also sets the stencil to 1 (function 7 always, pass operation 10 replace) wherever the
      -- ground shows, which is where the floor reflection may paint.
      states = { depthTest = true, depthWrite = true, depthFunc = 3, cullMode = 240,
                 stencilTest = true, stencilRef = 1, stencilReadMask = 255, stencilWriteMask = 255, stencilFunc = 7,
                 stencilPassOp = 10 },
      priority = 2,
      instanceBufferCount = 1,
      materialBufferCount = 0,
      bufferSlots = { slot(0, 0), slot(0, 1), slot(1, 0) },
      bufferNames = { H("CB_CAMERA"), H("CB_INSTANCE"), H("CB_SKIN_COMMON") },
      bufferVarNames = { H("CB_CAMERA"), H("CB_INSTANCE"), H("CB_SKIN_COMMON") },
      materialTextureCount = 0,
    },
  },
  materialVariants = {
    { passNames = { H("GROUND_STENCIL") }, passVariants = { 0 } },  -- no flag
    { passNames = { H("GROUND_STENCIL") }, passVariants = { 0 } },  -- Main
  },
}
