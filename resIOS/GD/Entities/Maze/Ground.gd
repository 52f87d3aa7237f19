-- The level's ground marker: the game engine builds the skin's ground piece on its cell.
GD =
{
	Tags = { "Ground" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/ground.drc",
			color = { 25, 45, 95 },
		},
	},
}
