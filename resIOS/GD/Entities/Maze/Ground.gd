-- The level's ground marker: the game engine builds the skin's ground piece on its cell.
GD =
{
	Tags = { "Ground" },
	components =
	{
		{ __type__ = "TransformCptGD" },
	},
}
