-- Tilesets of the maze pieces. Each rule is a 3x3 pattern around the cell: top is the row
-- above, bottom the row below; 'x' = a neighbour of the same kind, 'o' = not of the same kind,
-- any other character = no condition. The first rule and variation that match choose the
-- picture (firstDrawableState plus a random pick among nbDrawableVariations) and the turn and
-- mirror of the cell.
Tilesets_GD =
{
	tilesetList =
	{
		{
			ID = "Wall",
			rules =
			{
				-- Crossing.
				{ top = " x ", middle = "xxx", bottom = " x ", firstDrawableState = 0, nbDrawableVariations = 1 },
				-- T junction, open below.
				{
					top = " x ", middle = "xxx", bottom = " o ", firstDrawableState = 1, nbDrawableVariations = 1,
					variations =
					{
						{ rotationAngle = 90 },
						{ rotationAngle = 180 },
						{ rotationAngle = 270 },
					},
				},
				-- Straight piece, running left to right.
				{
					top = " o ", middle = "xxx", bottom = " o ", firstDrawableState = 2, nbDrawableVariations = 2,
					variations =
					{
						{ rotationAngle = 90 },
					},
				},
				-- Corner, joining the right and the bottom neighbours.
				{
					top = " o ", middle = "oxx", bottom = " x ", firstDrawableState = 4, nbDrawableVariations = 1,
					variations =
					{
						{ rotationAngle = 90 },
						{ rotationAngle = 180 },
						{ rotationAngle = 270 },
					},
				},
				-- End of a wall, joined on the right only.
				{
					top = " o ", middle = "oxx", bottom = " o ", firstDrawableState = 5, nbDrawableVariations = 1,
					variations =
					{
						{ rotationAngle = 0, horizontalFlip = true },
						{ rotationAngle = 90 },
						{ rotationAngle = 270 },
					},
				},
				-- A lone piece.
				{ top = " o ", middle = "oxo", bottom = " o ", firstDrawableState = 6, nbDrawableVariations = 1 },
			},
		},
		{
			ID = "Ground",
			rules =
			{
				{ top = "???", middle = "?x?", bottom = "???", firstDrawableState = 0, nbDrawableVariations = 4 },
			},
		},
	},
}
