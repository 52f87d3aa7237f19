-- The air strike: its timing patterns (strike moments in seconds from the start of the strikes)
-- and the strike targets' look-up.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "AirStrikeCptGD",
			distanceToTheTarget = 4.5,
			howManyPattern = 3,
			airStrikesTiming01 = { 0.5, 1.5, 2.5, 3.5, 4.5 },
			airStrikesTiming02 = { 0.5, 0.9, 1.3, 2.8, 3.2, 3.6 },
			airStrikesTiming03 = { 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5 },
		},
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
