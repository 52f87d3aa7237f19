-- Title character of player 4 (blue), played on this device.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ChildTransformCptGD",
			children =
			{
				{ id = "imhere", name = "imhere" },
				{ id = "ground_decal", name = "gulper_arrow" },
				{ id = "death_decal", name = "gulper_death_decal" },
			},
		},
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
		{ __type__ = "HeroInteractionCptGD" },
		{ __type__ = "KillerCptGD" },
		{ __type__ = "TeleportColliderCptGD" },
		{ __type__ = "DirectionCptGD" },
		{
			__type__ = "MoveStateCptGD",
			speed = 5.0,
			speedsByDifficulty = { 4.5, 5.0, 5.5 },
		},
		{
			__type__ = "BumpStateCptGD",
			bumpDuration = 200,
			bumpSpeed = 8.0,
			bumpLength = 3.0,
		},
		{ __type__ = "StopStateCptGD" },
		{
			__type__ = "CharacterCptGD",
			frightenedScareRadius = 2.0,
		},
		{
			__type__ = "GulperCptGD",
			ghostEntityName = "learnplayer4ghost",
			charparticles = "charparticles4",
			color = { 40, 120, 255 },
		},
		{
			__type__ = "GulperTrailCptGD",
			name = "trail_segment",
			particleChild = "gulper_particles",
			particleEnergizedChild = "gulper_particles_energized",
			particleSickChild = "particles_sick",
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			brim3DA = "assets3d/gulpers/gulper2/gulper2_menu.3da.lua",
			-- A ball 0.8 across (the electric field reaches it by half its scale) standing on its
			-- feet: the model's feet lie 0.79 below its centre, 0.63 at this scale.
			scale = { 0.8, 0.8, 0.8 },
			offset = { 0.0, 0.0, 0.63 },
			angleX = 90,
		},
		{
			__type__ = "MirrorEffectCptGD",
			brim3DA = "assets3d/gulpers/gulper2/gulper2_mirror.3da.lua",
			color = { 150, 175, 255 },
		},
		{
			__type__ = "LocalPlayerControllerCptGD",
			controllerNum = 4,
		},
	},
}
