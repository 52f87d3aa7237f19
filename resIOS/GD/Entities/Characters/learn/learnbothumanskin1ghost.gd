-- Ghost of bot 1 (yellow) dressed as a player.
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
			bottomType = 3,
			topType = 3,
			leftType = 3,
			rightType = 3,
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
			gulperEntityName = "learngulpbothumanskin1",
			charparticles = "charparticles1",
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			brim3DA = "assets3d/ghosts/ghost1.3da.lua",
			scale = { 0.85, 0.85, 0.85 },
		},
		{
			__type__ = "MirrorEffectCptGD",
			brim3DA = "assets3d/ghosts/ghost1.3da.lua",
			color = { 150, 175, 255 },
		},
		{
			__type__ = "GhostControllerCptGD",
			ghostType = 0,
		},
	},
}
