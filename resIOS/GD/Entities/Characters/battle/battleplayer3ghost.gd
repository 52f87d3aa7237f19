-- Ghost of player 3 (pink): the player steers it until it comes back.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.4, -0.4 },
			boundingBoxWidth = 0.8,
			boundingBoxHeight = 0.8,
		},
		{
			__type__ = "CollisionCptGD",
			bottomType = 2,
			topType = 2,
			leftType = 2,
			rightType = 2,
			staticColl = false,
			tile = false,
		},
		{ __type__ = "CullingCptGD" },
		{ __type__ = "KillerCptGD" },
		{ __type__ = "TeleportColliderCptGD" },
		{ __type__ = "DirectionCptGD" },
		{
			__type__ = "MoveStateCptGD",
			speed = 4.0,
			speedsByDifficulty = { 3.5, 4.0, 4.5 },
		},
		{ __type__ = "StopStateCptGD" },
		{
			__type__ = "CharacterCptGD",
			frightenedScareRadius = 2.0,
		},
		{
			__type__ = "GhostCptGD",
			gulperEntityName = "battlegulper3",
			charparticles = "charparticles3",
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			brim3DA = "assets3d/ghosts/ghost3.3da.lua",
			scale = { 0.85, 0.85, 0.85 },
		},
		{
			__type__ = "MirrorEffectCptGD",
			brim3DA = "assets3d/ghosts/ghost3.3da.lua",
			color = { 150, 175, 255 },
		},
		{
			__type__ = "LocalPlayerControllerCptGD",
			controllerNum = 3,
		},
	},
}
