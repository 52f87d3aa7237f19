-- Wall decoration: a large jelly wall cube, raised by the wall builder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "CubeJellyCptGD" },
		{
			__type__ = "JellyBounceCptGD",
			colorFadeDuration = 800,
			maxHeight = 6.0,
			fxs =
			{
				{
					name = "startLevel",
					startValue = 0.2, startEaseCurve = 9, startDuration = 250,
					middleValue = 1.35,
					endEaseCurve = 26, endDuration = 700, endValue = 1.0,
					isExclusive = true,
				},
				{
					name = "eatPowerUp",
					startValue = 1.0, startEaseCurve = 8, startDuration = 120,
					middleValue = 3.0, minMiddleValue = 1.2, isMiddleValueRelativeToDefault = true,
					endEaseCurve = 26, endDuration = 600, endValue = 1.0,
				},
				{
					name = "heartBeat",
					startValue = 1.0, startEaseCurve = 8, startDuration = 90,
					middleValue = 1.2,
					endEaseCurve = 14, endDuration = 260, endValue = 1.0,
				},
				{
					name = "airStrike",
					startValue = 1.0, startEaseCurve = 9, startDuration = 80,
					middleValue = 0.35,
					endEaseCurve = 26, endDuration = 650, endValue = 1.0,
				},
			},
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/cube.drc",
			scale = { 2, 2, 1 },
		},
	},
}
