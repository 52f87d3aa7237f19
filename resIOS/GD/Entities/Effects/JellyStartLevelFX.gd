-- The jelly wave of a level's start: it rolls out from the maze's centre and raises every cube.
GD =
{
	components =
	{
		{
			__type__ = "JellyStartLevelFXCptGD",
			delay = 400,
			speed = 0.02,
			fxName = "startLevel",
		},
	},
}
